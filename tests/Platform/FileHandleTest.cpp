/*
 * Exercises FileHandle's exclusive creation and its opening that will not follow a link, then its
 * seek, truncate, write, sync and close calls in sequence. It also covers FileManager's directory
 * query and file removal, each test working in a fresh ScratchFolder.
 */
#include "FileHandle.h"
#include "FileManager.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes, to see what writes and truncation left on disk.
std::string Content(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

TEST(FileHandle, CreateExclusiveSetsThePermissionsDespiteTheUmask)
{
    ScratchFolder folder;
    // A 022 umask would turn 0666 into 0644, so finding 0666 shows the mode is set despite it. The
    // umask is restored before any assertion can end the test.
    mode_t previous = umask(022);
    auto file = plat::FileHandle::CreateExclusive(folder.Join("shared"), 0666);
    umask(previous);
    ASSERT_TRUE(file);
    EXPECT_EQ(fs::status(folder.Join("shared")).permissions(), fs::perms(0666));
}

TEST(FileHandle, CreateExclusiveRefusesAnythingAlreadyThere)
{
    ScratchFolder folder;
    std::ofstream(folder.Join("file")) << "kept";
    // The link points at a name that does not exist, so refusing it and leaving target absent
    // shows that creation never follows a link.
    fs::create_symlink(folder.Join("target"), folder.Join("dangling"));

    EXPECT_FALSE(plat::FileHandle::CreateExclusive(folder.Join("file"), 0666));
    EXPECT_FALSE(plat::FileHandle::CreateExclusive(folder.Join("dangling"), 0666));
    // A missing parent folder is not made.
    EXPECT_FALSE(plat::FileHandle::CreateExclusive(folder.Join("missing/file"), 0666));
    EXPECT_EQ(Content(folder.Join("file")), "kept");
    EXPECT_FALSE(fs::exists(folder.Join("target")));
}

TEST(FileHandle, OpenForUpdatingDoesNotFollowALink)
{
    ScratchFolder folder;
    std::ofstream(folder.Join("target")) << "x";
    fs::create_symlink(folder.Join("target"), folder.Join("link"));
    // A link to an existing regular file is refused, while the file itself opens.
    EXPECT_FALSE(plat::FileHandle::OpenForUpdating(folder.Join("link")));
    EXPECT_FALSE(plat::FileHandle::OpenForUpdating(folder.Join("missing")));
    EXPECT_TRUE(plat::FileHandle::OpenForUpdating(folder.Join("target")));
}

TEST(FileHandle, SeeksTruncatesWritesAndCloses)
{
    ScratchFolder folder;
    std::string path = folder.Join("file");
    std::ofstream(path) << "12345";

    auto file = plat::FileHandle::OpenForUpdating(path);
    ASSERT_TRUE(file);
    // SeekToEnd returns the new offset, 5 for "12345", and the write then appends there.
    EXPECT_EQ(file->SeekToEnd(), 5u);
    EXPECT_TRUE(file->Write("67"));
    EXPECT_TRUE(file->Synchronize());
    EXPECT_EQ(Content(path), "1234567");

    EXPECT_TRUE(file->Truncate(0));
    // Reading "new", and not seven zero bytes then "new", shows that Truncate(0) also moves the
    // position back to 0.
    EXPECT_TRUE(file->Write("new"));
    EXPECT_TRUE(file->Close());
    EXPECT_EQ(Content(path), "new");

    // Once closed, the handle refuses writes and a second close.
    EXPECT_FALSE(file->Write("late"));
    EXPECT_FALSE(file->Close());
}

TEST(FileManager, AnswersAboutDirectoriesAndRemovesFiles)
{
    ScratchFolder folder;
    std::ofstream(folder.Join("file")) << "";
    fs::create_directory_symlink(folder.Path(), folder.Join("dirlink"));
    EXPECT_TRUE(plat::FileManager::IsDirectory(folder.Path()));
    // IsDirectory follows a link to a directory, while a regular file and a missing path both
    // answer false.
    EXPECT_TRUE(plat::FileManager::IsDirectory(folder.Join("dirlink")));
    EXPECT_FALSE(plat::FileManager::IsDirectory(folder.Join("file")));
    EXPECT_FALSE(plat::FileManager::IsDirectory(folder.Join("missing")));

    // Removing the link leaves the folder it points to, and removing a file that is already gone
    // reports false.
    EXPECT_TRUE(plat::FileManager::RemoveFile(folder.Join("dirlink")));
    EXPECT_TRUE(fs::is_directory(folder.Path()));
    EXPECT_TRUE(plat::FileManager::RemoveFile(folder.Join("file")));
    EXPECT_FALSE(plat::FileManager::RemoveFile(folder.Join("file")));
}
