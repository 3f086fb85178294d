// Program folders, directory tests and path splitting at both separators; the line reader.
#include "zRCommonBase/zRFileReader.h"
#include "zRCommonBase/zRPahHelper.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using PH = zRPahHelper;

TEST(zRPahHelperTest, ProgramFolders) {
    const std::string exeFolder = PH::GetExeDirectory();
    ASSERT_FALSE(exeFolder.empty());
    EXPECT_EQ(exeFolder.back(), '/');
    // On Linux this link leads to the running program. Only the file name is taken from it, so the
    // check proves that exeFolder is the folder which holds that program.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_TRUE(PH::IsFileExist(exeFolder + PH::GetFileName(exe)));
    EXPECT_EQ(PH::GetExeDirectory(""), exeFolder);
    // Linked statically into this test, the library's code lives in the executable.
    EXPECT_EQ(PH::GetLibraryDirectory(), exeFolder);
    // The C library is already loaded into the process, so its folder can be found from the module
    // name without knowing where the system keeps it.
    const std::string libc = PH::GetExeDirectory("libc.so.6");
    ASSERT_FALSE(libc.empty());
    EXPECT_TRUE(PH::IsDirectoryExist(libc));
    EXPECT_EQ(PH::GetExeDirectory("C.DLL"), libc);  // the Windows name of libc.so.6
    // An unknown module gives an empty string and not the program's own folder, so callers can
    // tell the two apart.
    EXPECT_EQ(PH::GetExeDirectory("no-such-module.so"), "");
    EXPECT_EQ(PH::GetExeDirectory("libc.so"), "");  // exact names are not widened
}

TEST(zRPahHelperTest, DirectoriesAndFiles) {
    vt::TempDirectory dir;
    // Both separators are mixed in one path to show that they are treated alike.
    const std::string nested = dir.path().string() + "\\one\\two/three";
    EXPECT_FALSE(PH::IsDirectoryExist(nested));
    EXPECT_TRUE(PH::CreateDirectoryPath(nested));
    EXPECT_TRUE(PH::IsDirectoryExist(nested));
    // A backslash is a legal character in a Linux file name. This makes sure that three nested
    // folders exist and not one folder with backslashes in its name.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "one/two/three"));
    EXPECT_TRUE(PH::CreateDirectoryPath(nested));  // already there
    const auto file = dir.writeFile("f.txt", "x");
    EXPECT_TRUE(PH::IsFileExist(file.string()));
    EXPECT_FALSE(PH::IsDirectoryExist(file.string()));
    // A regular file in the middle of the path cannot hold a folder, so creation fails.
    EXPECT_FALSE(PH::CreateDirectoryPath(file.string() + "/sub"));
    EXPECT_FALSE(PH::IsDirectoryExist(""));
    EXPECT_FALSE(PH::IsFileExist((dir / "missing").string()));
    EXPECT_FALSE(PH::CreateDirectoryPath(""));
}

TEST(zRPahHelperTest, SplittingAtBothSeparators) {
    struct Case {
        std::string path, directory, name, title, extension;
    };
    // The title ends at the last dot, so c.tar.gz splits into c.tar and .gz. A dot at the start of
    // a name begins no extension.
    const Case cases[] = {
        {"/data/parts/A.qzdoc", "/data/parts/", "A.qzdoc", "A", ".qzdoc"},
        {"C:\\Data\\B.x_t", "C:\\Data\\", "B.x_t", "B", ".x_t"},
        {"mixed/dir\\c.tar.gz", "mixed/dir\\", "c.tar.gz", "c.tar", ".gz"},
        {"plain", "", "plain", "plain", ""},
        {"folder/", "folder/", "", "", ""},
        {"/x/.hidden", "/x/", ".hidden", ".hidden", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The directory keeps its closing separator, so directory plus name gives the path again,
        // just as title plus extension gives the name.
        EXPECT_EQ(PH::GetDirectory(c.path), c.directory);
        EXPECT_EQ(PH::GetFileName(c.path), c.name);
        EXPECT_EQ(PH::GetFileTitle(c.path), c.title);
        EXPECT_EQ(PH::GetExtension(c.path), c.extension);
    }
    EXPECT_EQ(PH::NormalizeSeparators("a\\b\\c"), "a/b/c");
    EXPECT_EQ(PH::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(PH::JoinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(PH::JoinPath("C:\\a\\", "b"), "C:\\a\\b");
    // An empty folder adds no separator; otherwise the relative name b would turn into /b at the
    // root.
    EXPECT_EQ(PH::JoinPath("", "b"), "b");
}

TEST(zRFileReaderTest, ReadsLinesOfAnyLineEnd) {
    vt::TempDirectory dir;
    // The text starts with a UTF-8 byte order mark, mixes CRLF with LF, holds a blank line and
    // ends without a line break.
    const auto file = dir.writeFile(
        "Varnholt.ini", "\xEF\xBB\xBF// comment\r\nGeometryModeler = Parasolid\n\nlast");
    std::vector<std::string> lines;
    ASSERT_TRUE(zRFileReader::ReadAllLines(file.string(), lines));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"// comment", "GeometryModeler = Parasolid", "", "last"}));

    zRFileReader reader(file.string());
    ASSERT_TRUE(reader.IsOpen());
    std::string line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "// comment");
    reader.Close();
    // A closed reader answers false and also clears the line, so the text of the previous read
    // does not linger.
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_TRUE(line.empty());

    // The vector still holds four lines from the first read, so the next check shows that a failed
    // read empties it.
    EXPECT_FALSE(zRFileReader::ReadAllLines((dir / "missing.ini").string(), lines));
    EXPECT_TRUE(lines.empty());
    const auto empty = dir.writeFile("empty.ini", "");
    // An empty file is a success with no lines, not one empty line.
    ASSERT_TRUE(zRFileReader::ReadAllLines(empty.string(), lines));
    EXPECT_TRUE(lines.empty());
}

}  // namespace
