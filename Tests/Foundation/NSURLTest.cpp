#include "Platform/Foundation/Values/NSURL.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Platform/Foundation/Files/FileErrors.h"
#include "Platform/Foundation/Values/NSArray.h"
#include "Platform/Foundation/Values/NSDate.h"
#include "Platform/Foundation/Values/NSDictionary.h"
#include "Platform/Foundation/Values/NSNumber.h"
#include "Tests/Support/World.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

NSURL parse(const char* text) { return NSURL::URLWithString(text); }

void writeFile(const std::string& path, const std::string& bytes = "") {
  std::ofstream(path, std::ios::binary) << bytes;
}

NSString text(const Value& v) { return v.isNil() ? NSString("(nil)") : v.description(); }

}  // namespace

// ---- texts ------------------------------------------------------------------------------------

TEST(NSURL, ReadsWhatRFC3986Allows) {
  for (const char* good : {"http://test.com/a%20b",
                           "foo",
                           ".",
                           "../a",
                           "/x",
                           "#frag",
                           "?q",
                           "http:",
                           "file:",
                           "mailto:a@b.c",
                           "http://",
                           "//h/x",
                           "a:b",
                           "http://exa_mple.com",
                           "http://[::1]/",
                           "http://[v1.x:y]/",
                           "http://user:pw@www.Example.com:8080/p;x?q=1#f",
                           "http://h:/",
                           "a/b:c",
                           "./a:b",
                           "file:///x?y/z?#/?",
                           "http://h/%ff",
                           "x+y-z.1:q"}) {
    const NSURL url = parse(good);
    EXPECT_FALSE(url.isNil()) << good;
    EXPECT_EQ(url.absoluteString(), good);
    EXPECT_EQ(url.relativeString(), good);
  }
}

TEST(NSURL, RefusesIllegalTexts) {
  for (const char* bad : {"",
                          "http://test.com/a b",
                          " /x",
                          "unescaped space",
                          "http://h/a|b",
                          "http://h/a\"b",
                          "<x>",
                          "{x}",
                          "^",
                          "`",
                          "\\",
                          "http://m\u00fcnchen.de/",
                          "http://h/100%",
                          "%zz",
                          "%4",
                          "1:b",
                          ":b",
                          "a_b:c",
                          "http://h:80a/",
                          "http://[::1/",
                          "http://[::g]/",
                          "http://[]/",
                          "http://[v.x]/",
                          "http://a[b]/",
                          "/[x]",
                          "a#b#c",
                          "http://h\n/",
                          "\x7f",
                          "http://a@b@c/"})
    EXPECT_TRUE(parse(bad).isNil()) << bad;
  EXPECT_TRUE(NSURL::URLWithString(nil).isNil());
  EXPECT_TRUE(NSURL::URLWithString(std::string_view("a\0b", 3)).isNil());
}

TEST(NSURL, TellsItsParts) {
  const NSURL url = parse("http://us%20er:p%40w@www.Example.com:8080/p;x/%C3%A9?q=1%20&#f%20");
  EXPECT_EQ(url.scheme(), "http");
  EXPECT_EQ(url.user(), "us er");
  EXPECT_EQ(url.password(), "p@w");
  EXPECT_EQ(url.host(), "www.Example.com");
  EXPECT_EQ(url.port(), NSNumber(8080));
  EXPECT_EQ(url.path(), "/p;x/\u00e9");
  EXPECT_EQ(url.query(), "q=1%20&");
  EXPECT_EQ(url.fragment(), "f ");
  EXPECT_EQ(url.resourceSpecifier(), "//us%20er:p%40w@www.Example.com:8080/p;x/%C3%A9?q=1%20&#f%20");
}

TEST(NSURL, AbsentPartsAreNil) {
  const NSURL url = parse("foo");
  for (const NSString& part :
       {url.scheme(), url.user(), url.password(), url.host(), url.query(), url.fragment()})
    EXPECT_TRUE(part.isNil());
  EXPECT_TRUE(url.port().isNil());
  EXPECT_EQ(url.path(), "foo");
  EXPECT_TRUE(parse("http:").host().isNil());
  EXPECT_TRUE(parse("http://").host().isNil());
  EXPECT_TRUE(parse("mailto:a@b.c").host().isNil());
  EXPECT_TRUE(parse("mailto:a@b.c").path().isNil());
  EXPECT_EQ(parse("mailto:a@b.c").resourceSpecifier(), "a@b.c");
  EXPECT_TRUE(parse("a:b").host().isNil());
  EXPECT_EQ(parse("//h/x").host(), "h");
  EXPECT_TRUE(parse("//h/x").scheme().isNil());
  EXPECT_EQ(parse("http://[::1]:1/").host(), "::1");
  EXPECT_EQ(parse("http://[::1]:1/").port(), NSNumber(1));
  EXPECT_EQ(parse("http://h?").query(), "");
  EXPECT_TRUE(parse("http://h").query().isNil());
}

TEST(NSURL, PortsOutOfRangeAreNil) {
  EXPECT_EQ(parse("http://h:65535/").port(), NSNumber(65535));
  EXPECT_TRUE(parse("http://h:65536/").port().isNil());
  EXPECT_TRUE(parse("http://h:99999999999999999999/").port().isNil());
  EXPECT_TRUE(parse("http://h:/").port().isNil());
  EXPECT_EQ(parse("http://h:0080/").port(), NSNumber(80));
}

TEST(NSURL, PathIsDecodedWithoutTrailingSlash) {
  EXPECT_EQ(parse("file:///tmp/").path(), "/tmp");
  EXPECT_EQ(parse("file:///").path(), "/");
  EXPECT_EQ(parse("file://localhost/x").path(), "/x");
  EXPECT_EQ(parse("http://h/a/").path(), "/a");
  EXPECT_EQ(parse("http://h").path(), "");
  EXPECT_EQ(parse("file:///a%2Fb%3F").path(), "/a/b?");
}

TEST(NSURL, OnlyTheFileSchemeIsAFileURL) {
  EXPECT_TRUE(parse("file:///x").isFileURL());
  EXPECT_TRUE(parse("FILE:///x").isFileURL());
  EXPECT_FALSE(parse("/x").isFileURL());
  EXPECT_FALSE(parse("files:///x").isFileURL());
  EXPECT_FALSE(parse("http://h/file:").isFileURL());
}

// ---- relative texts ---------------------------------------------------------------------------

struct ResolveCase {
  const char* reference;
  const char* result;
};

// RFC 3986, section 5.4, against http://a/b/c/d;p?q
constexpr ResolveCase kResolved[] = {{"g:h", "g:h"},
                                     {"g", "http://a/b/c/g"},
                                     {"./g", "http://a/b/c/g"},
                                     {"g/", "http://a/b/c/g/"},
                                     {"/g", "http://a/g"},
                                     {"//g", "http://g"},
                                     {"?y", "http://a/b/c/d;p?y"},
                                     {"g?y", "http://a/b/c/g?y"},
                                     {"#s", "http://a/b/c/d;p?q#s"},
                                     {"g#s", "http://a/b/c/g#s"},
                                     {"g?y#s", "http://a/b/c/g?y#s"},
                                     {";x", "http://a/b/c/;x"},
                                     {"g;x", "http://a/b/c/g;x"},
                                     {"g;x?y#s", "http://a/b/c/g;x?y#s"},
                                     {".", "http://a/b/c/"},
                                     {"./", "http://a/b/c/"},
                                     {"..", "http://a/b/"},
                                     {"../", "http://a/b/"},
                                     {"../g", "http://a/b/g"},
                                     {"../..", "http://a/"},
                                     {"../../", "http://a/"},
                                     {"../../g", "http://a/g"},
                                     {"../../../g", "http://a/g"},
                                     {"../../../../g", "http://a/g"},
                                     {"/./g", "http://a/g"},
                                     {"/../g", "http://a/g"},
                                     {"g.", "http://a/b/c/g."},
                                     {".g", "http://a/b/c/.g"},
                                     {"g..", "http://a/b/c/g.."},
                                     {"..g", "http://a/b/c/..g"},
                                     {"./../g", "http://a/b/g"},
                                     {"./g/.", "http://a/b/c/g/"},
                                     {"g/./h", "http://a/b/c/g/h"},
                                     {"g/../h", "http://a/b/c/h"},
                                     {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
                                     {"g;x=1/../y", "http://a/b/c/y"},
                                     {"g?y/./x", "http://a/b/c/g?y/./x"},
                                     {"g#s/../x", "http://a/b/c/g#s/../x"}};

TEST(NSURL, ResolvesAsTheStandardsExamples) {
  const NSURL base = parse("http://a/b/c/d;p?q");
  for (const auto& [reference, result] : kResolved) {
    const NSURL url = NSURL::URLWithStringRelativeToURL(reference, base);
    EXPECT_EQ(url.absoluteString(), result) << reference;
    EXPECT_EQ(url.absoluteURL(), parse(result)) << reference;
  }
}

TEST(NSURL, KeepsItsBase) {
  const NSURL base = parse("http://a/b/c");
  const NSURL url = NSURL::URLWithStringRelativeToURL("d", base);
  EXPECT_EQ(url.baseURL(), base);
  EXPECT_EQ(url.relativeString(), "d");
  EXPECT_EQ(url.description(), "d -- http://a/b/c");
  EXPECT_EQ(url.host(), "a");
  EXPECT_NE(url, url.absoluteURL());
  EXPECT_TRUE(url.absoluteURL().baseURL().isNil());
  EXPECT_TRUE(NSURL::URLWithStringRelativeToURL("x:y", base).baseURL().isNil());
  EXPECT_TRUE(NSURL::URLWithStringRelativeToURL("d", nil).baseURL().isNil());
  const NSURL deeper = NSURL::URLWithStringRelativeToURL("e", url);
  EXPECT_EQ(deeper.baseURL(), url.absoluteURL());
}

// ---- files ------------------------------------------------------------------------------------

TEST(NSURL, FileURLsEscapeEverythingButPathCharacters) {
  const auto url = [](const char* path) { return NSURL::fileURLWithPath(path, false).absoluteString(); };
  EXPECT_EQ(url("/tmp/a b"), "file:///tmp/a%20b");
  EXPECT_EQ(url("/-._~!$&'()*+,=:@/x"), "file:///-._~!$&'()*+,=:@/x");
  EXPECT_EQ(url("/;?#%[]"), "file:///%3B%3F%23%25%5B%5D");
  EXPECT_EQ(url("/\u00e9\U0001F600"), "file:///%C3%A9%F0%9F%98%80");
  EXPECT_EQ(url("/tmp/"), "file:///tmp");
  EXPECT_EQ(NSURL::fileURLWithPath("/tmp", true).absoluteString(), "file:///tmp/");
  EXPECT_EQ(NSURL::fileURLWithPath("/", false).absoluteString(), "file:///");
}

TEST(NSURL, FileURLAsksTheDiskForAFolder) {
  const NSString folder = testFolder();
  EXPECT_EQ(NSURL::fileURLWithPath(folder).absoluteString(), "file://" + folder + "/");
  EXPECT_EQ(NSURL::fileURLWithPath(folder + "/none").absoluteString(), "file://" + folder + "/none");
  EXPECT_EQ(NSURL::fileURLWithPath("/no/such/").absoluteString(), "file:///no/such/");
  EXPECT_TRUE(NSURL::fileURLWithPath(nil).isNil());
}

TEST(NSURL, RelativePathsAreResolvedAgainstTheCurrentFolder) {
  const std::string folder = fs::canonical(testFolder()).string();
  ASSERT_EQ(::chdir(folder.c_str()), 0);
  const NSURL url = NSURL::fileURLWithPath("a b/c", false);
  EXPECT_EQ(url.relativeString(), "a%20b/c");
  EXPECT_EQ(url.path(), NSString(folder + "/a b/c"));
  EXPECT_TRUE(url.isFileURL());
  EXPECT_EQ(NSURL::fileURLWithPath("").path(), NSString(folder));
  EXPECT_EQ(NSURL::fileURLWithPath("~/x", false).path(), NSString(folder + "/~/x"));
  EXPECT_EQ(NSURL::fileURLWithPath("a:b", false).path(), NSString(folder + "/a:b"));
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(url.path(), NSString(folder + "/a b/c"));
}

TEST(NSURL, NamesThatAreNotUTF8Survive) {
  const std::string name = "caf\xE9-\xFF\xC3";
  const std::string path = testFolder() + "/" + name;
  writeFile(path, "x");
  const NSURL url = NSURL::fileURLWithPath(NSString::stringWithFileSystemRepresentation(path), false);
  EXPECT_EQ(url.fileSystemRepresentation(), path);
  EXPECT_EQ(url.lastPathComponent(), NSString::stringWithFileSystemRepresentation(name));
  EXPECT_TRUE(url.checkResourceIsReachable());
  EXPECT_EQ(NSURL::URLWithString(url.absoluteString()).fileSystemRepresentation(), path);
  const NSURL folder = NSURL::fileURLWithPath(testFolder(), true);
  EXPECT_EQ(folder.URLByAppendingPathComponent(url.lastPathComponent(), false), url);
}

TEST(NSURL, AnyPathRoundTrips) {
  EXPECT_TRUE(rc::check("bytes -> file URL -> bytes", [](const std::string& bytes) {
    std::string path = "/" + bytes + "x";
    const NSURL url = NSURL::fileURLWithFileSystemRepresentation(path, false);
    RC_ASSERT(url.fileSystemRepresentation() == path);
    RC_ASSERT(NSURL::URLWithString(url.absoluteString()) == url);
    RC_ASSERT(NSURL::fileURLWithPath(url.path(), false) == url);
  }));
}

// ---- path operations --------------------------------------------------------------------------

struct PathCase {
  const char* url;
  const char* last;
  const char* extension;
  const char* withoutLast;
  const char* withoutExtension;
};

constexpr PathCase kPaths[] = {{"file:///a/b", "b", "", "file:///a/", "file:///a/b"},
                               {"file:///a/b/", "b", "", "file:///a/", "file:///a/b/"},
                               {"file:///a/b.txt", "b.txt", "txt", "file:///a/", "file:///a/b"},
                               {"file:///a/b.tar.gz/", "b.tar.gz", "gz", "file:///a/", "file:///a/b.tar/"},
                               {"file:///a/", "a", "", "file:///", "file:///a/"},
                               {"file:///", "/", "", "file:///../", "file:///"},
                               {"file:///.hidden", ".hidden", "", "file:///", "file:///.hidden"},
                               {"file:///a/..", "..", "", "file:///a/../../", "file:///a/.."},
                               {"file:///a%20b/c%20d.x", "c d.x", "x", "file:///a%20b/", "file:///a%20b/c%20d"},
                               {"http://h/a.b?q#f", "a.b", "b", "http://h/?q#f", "http://h/a?q#f"},
                               {"foo", "foo", "", "./", "foo"},
                               {"http://h", "", "", "http://h/../", "http://h"}};

TEST(NSURL, TakesPathsApart) {
  for (const PathCase& c : kPaths) {
    const NSURL url = parse(c.url);
    EXPECT_EQ(url.lastPathComponent(), c.last) << c.url;
    EXPECT_EQ(url.pathExtension(), c.extension) << c.url;
    EXPECT_EQ(url.URLByDeletingLastPathComponent().absoluteString(), c.withoutLast) << c.url;
    EXPECT_EQ(url.URLByDeletingPathExtension().absoluteString(), c.withoutExtension) << c.url;
  }
  EXPECT_EQ(parse("file:///a/b/").pathComponents(), (NSArray{"/", "a", "b"}));
  EXPECT_EQ(parse("file:///").pathComponents(), NSArray{"/"});
  EXPECT_EQ(parse("a/b%20c").pathComponents(), (NSArray{"a", "b c"}));
}

TEST(NSURL, AppendsComponents) {
  const NSURL tmp = parse("file:///tmp/");
  const auto file = [&](const char* component) {
    return tmp.URLByAppendingPathComponent(component, false).absoluteString();
  };
  EXPECT_EQ(file("x y"), "file:///tmp/x%20y");
  EXPECT_EQ(file("a/b"), "file:///tmp/a/b");
  EXPECT_EQ(file("/a/"), "file:///tmp/a");
  EXPECT_EQ(file("a?b#c"), "file:///tmp/a%3Fb%23c");
  EXPECT_EQ(file(""), "file:///tmp/");
  EXPECT_EQ(tmp.URLByAppendingPathComponent("x y", true).absoluteString(), "file:///tmp/x%20y/");
  EXPECT_EQ(parse("file:///tmp").URLByAppendingPathComponent("a", false).absoluteString(), "file:///tmp/a");
  EXPECT_EQ(parse("http://h").URLByAppendingPathComponent("a", false).absoluteString(), "http://h/a");
  EXPECT_EQ(parse("http://h/a?q#f").URLByAppendingPathComponent("b", true).absoluteString(),
            "http://h/a/b/?q#f");
  EXPECT_EQ(parse("?q").URLByAppendingPathComponent("a:b", false).absoluteString(), "./a:b?q");
  EXPECT_TRUE(tmp.URLByAppendingPathComponent(nil, false).isNil());
  EXPECT_TRUE(parse("mailto:a").URLByAppendingPathComponent("b", false).isNil());
}

TEST(NSURL, AppendingAsksTheDiskWhenNotTold) {
  const NSURL folder = NSURL::fileURLWithPath(testFolder(), true);
  fs::create_directory(testFolder() + "/sub");
  writeFile(testFolder() + "/file");
  EXPECT_TRUE(folder.URLByAppendingPathComponent("sub").hasDirectoryPath());
  EXPECT_FALSE(folder.URLByAppendingPathComponent("file").hasDirectoryPath());
  EXPECT_FALSE(folder.URLByAppendingPathComponent("none").hasDirectoryPath());
  EXPECT_TRUE(folder.URLByAppendingPathComponent("none/").hasDirectoryPath());
  EXPECT_EQ(parse("http://h/").URLByAppendingPathComponent("tmp").absoluteString(), "http://h/tmp");
}

TEST(NSURL, AppendsExtensions) {
  EXPECT_EQ(parse("file:///a/b/").URLByAppendingPathExtension("tmp").absoluteString(), "file:///a/b.tmp/");
  EXPECT_EQ(parse("file:///a/b").URLByAppendingPathExtension("t x").absoluteString(), "file:///a/b.t%20x");
  EXPECT_EQ(parse("file:///a/b").URLByAppendingPathExtension("").absoluteString(), "file:///a/b");
  EXPECT_TRUE(parse("file:///").URLByAppendingPathExtension("x").isNil());
  EXPECT_TRUE(parse("file:///a").URLByAppendingPathExtension("x/y").isNil());
  EXPECT_TRUE(parse("file:///a").URLByAppendingPathExtension(nil).isNil());
}

TEST(NSURL, StandardizingRemovesDots) {
  EXPECT_EQ(parse("file:///a/./b/../c").URLByStandardizingPath().absoluteString(), "file:///a/c");
  EXPECT_EQ(parse("file:///../a/..").URLByStandardizingPath().absoluteString(), "file:///");
  EXPECT_EQ(parse("file:/.//x").URLByStandardizingPath().absoluteString(), "file:/.//x");
  EXPECT_EQ(parse("a/../b:c").URLByStandardizingPath().absoluteString(), "./b:c");
}

TEST(NSURL, EqualityIsOfTextAndBase) {
  EXPECT_EQ(parse("file:///tmp"), parse("file:///tmp"));
  EXPECT_EQ(parse("file:///tmp").hash(), parse("file:///tmp").hash());
  EXPECT_NE(parse("file:///tmp"), parse("file:///tmp/"));
  EXPECT_NE(parse("http://h/%c3"), parse("http://h/%C3"));
  EXPECT_NE(parse("http://h"), parse("HTTP://h"));
  EXPECT_FALSE(parse("a").isEqual(Value("a")));
  EXPECT_EQ(text(parse("file:///tmp/x")), "file:///tmp/x");
}

// ---- the disk ---------------------------------------------------------------------------------

TEST(NSURL, TellsResourceValues) {
  const std::string folder = testFolder();
  writeFile(folder + "/.f", "12345");
  fs::create_directory(folder + "/x.App");
  fs::create_symlink(folder, folder + "/link");
  const auto value = [&](const char* name, const NSString& key) {
    Value v = "unset";
    EXPECT_TRUE(NSURL::fileURLWithPath(NSString(folder + "/" + name), false).getResourceValue(key, &v))
        << name << key;
    return v;
  };
  EXPECT_EQ(value(".f", NSURLIsDirectoryKey), Value(false));
  EXPECT_EQ(value(".f", NSURLIsRegularFileKey), Value(true));
  EXPECT_EQ(value(".f", NSURLIsHiddenKey), Value(true));
  EXPECT_EQ(value(".f", NSURLFileSizeKey), Value(5));
  EXPECT_EQ(value(".f", NSURLNameKey), Value(".f"));
  EXPECT_EQ(value(".f", NSURLIsPackageKey), Value(false));
  EXPECT_TRUE(value(".f", NSURLTagNamesKey).isNil());
  EXPECT_TRUE(value(".f", NSURLContentModificationDateKey).isKindOf<NSDate>());
  EXPECT_EQ(value("x.App", NSURLIsDirectoryKey), Value(true));
  EXPECT_EQ(value("x.App", NSURLIsPackageKey), Value(true));
  EXPECT_TRUE(value("x.App", NSURLFileSizeKey).isNil());
  EXPECT_EQ(value("link", NSURLIsDirectoryKey), Value(false));
  EXPECT_EQ(value("link", NSURLIsRegularFileKey), Value(false));
  EXPECT_EQ(value("link", NSURLIsSymbolicLinkKey), Value(true));
  EXPECT_TRUE(value(".f", NSURLVolumeIsLocalKey).isKindOf<NSNumber>());
  if (::setxattr((folder + "/.f").c_str(), "user.xdg.tags", "red,,blue sky", 13, 0) == 0) {
    EXPECT_EQ(value(".f", NSURLTagNamesKey), Value(NSArray{"red", "blue sky"}));
  }
}

TEST(NSURL, ResourceValuesOfMissingItemsFail) {
  Value value = "kept";
  NSError error;
  const NSURL missing = NSURL::fileURLWithPath(testFolder() + "/none", false);
  EXPECT_FALSE(missing.getResourceValue(NSURLIsDirectoryKey, &value, &error));
  EXPECT_EQ(value, Value("kept"));
  EXPECT_EQ(error.domain(), NSCocoaErrorDomain);
  EXPECT_EQ(error.code(), NSFileReadNoSuchFileError);
  EXPECT_EQ(error.localizedDescription(), "The file “none” couldn’t be opened because there is no such file.");
  EXPECT_EQ(error.userInfo()["NSFilePath"], Value(missing.path()));
  EXPECT_EQ(error.userInfo()["NSUnderlyingError"].as<NSError>().code(), 2);
  EXPECT_FALSE(missing.checkResourceIsReachable(&error));
  EXPECT_FALSE(parse("http://h/tmp").getResourceValue(NSURLIsDirectoryKey, &value));
  EXPECT_FALSE(parse("file:///tmp%00").checkResourceIsReachable());
  EXPECT_FALSE(parse("file:///tmp").getResourceValue("NSURLNoSuchKey", &value, &error));
  EXPECT_EQ(error.code(), NSFeatureUnsupportedError);
}

TEST(NSURL, ADanglingLinkIsReachable) {
  fs::create_symlink("/no/such/place", testFolder() + "/dangling");
  EXPECT_TRUE(NSURL::fileURLWithPath(testFolder() + "/dangling", false).checkResourceIsReachable());
}

TEST(NSURL, NilAnswersNeutrally) {
  const NSURL none;
  NSError error;
  Value value;
  EXPECT_TRUE(none.absoluteString().isNil());
  EXPECT_TRUE(none.path().isNil());
  EXPECT_TRUE(none.port().isNil());
  EXPECT_TRUE(none.pathComponents().isNil());
  EXPECT_TRUE(none.absoluteURL().isNil());
  EXPECT_TRUE(none.URLByAppendingPathComponent("x").isNil());
  EXPECT_TRUE(none.URLByAppendingPathComponent("x", true).isNil());
  EXPECT_TRUE(none.URLByAppendingPathExtension("x").isNil());
  EXPECT_TRUE(none.URLByDeletingLastPathComponent().isNil());
  EXPECT_TRUE(none.URLByDeletingPathExtension().isNil());
  EXPECT_TRUE(none.URLByStandardizingPath().isNil());
  EXPECT_EQ(none.fileSystemRepresentation(), "");
  EXPECT_FALSE(none.isFileURL());
  EXPECT_FALSE(none.hasDirectoryPath());
  EXPECT_FALSE(none.checkResourceIsReachable(&error));
  EXPECT_TRUE(error);
  EXPECT_FALSE(none.getResourceValue(NSURLNameKey, &value, nullptr));
}
