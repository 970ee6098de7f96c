// Picture notes: file names, multi-line round trips, keys on name and creation time.
#include "picture/NoteRecord.h"
#include "PictureTestSupport.h"
#include "picture/ImageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

using namespace picture_test;

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(NoteRecordTest, FileNameIsTheNameAndTheCreationTime)
{
    EXPECT_EQ(picture::NoteFileName("cells.tif", LocalTime(2013, 5, 7, 14, 3, 9)),
        "cells.tif20130507140309.ini");
    EXPECT_EQ(
        picture::NoteFileName("a", LocalTime(1999, 12, 31, 23, 59, 58)), "a19991231235958.ini");
}

// Every picture name a file may have gets a note file that can be made: a name too long for
// the plain form is cut, and a hash of the whole name keeps apart names cut alike. Names
// that fit keep the plain form, where the notes written before are.
TEST(NoteRecordTest, EveryNameHasANoteFileOfItsOwn)
{
    TempFolder folder;
    const std::string data = folder.path().string() + "/";
    const std::time_t created = LocalTime(2013, 5, 7, 14, 3, 9);
    const std::string accented = "\xC3\xA9"; // é, two bytes
    const struct
    {
        std::string name;
        bool plain; // the note file is the name, the time stamp and ".ini"
    } cases[] = {
        {std::string(233, 'a') + ".tif", true}, // 255 bytes of note file name
        {std::string(234, 'a') + ".tif", false},
        {std::string(234, 'b') + ".tif", false}, // cut alike as far as the cut reaches
        {std::string(251, 'a') + ".tif", false}, // the longest name a file may have
        {std::string(250, 'a') + "a.TIF", false},
        {std::string(219, 'a') + accented + std::string(30, 'c'), false}, // é across the cut
    };
    std::vector<std::string> files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        const std::string file = picture::NoteFileName(c.name, created);
        EXPECT_LE(file.size(), std::size_t(NAME_MAX));
        EXPECT_EQ(file == c.name + "20130507140309.ini", c.plain);
        EXPECT_TRUE(file.ends_with("20130507140309.ini"));
        if (!c.plain) {
            // The name's start, up to the hash, never ends inside a character.
            const std::size_t kept = file.rfind('~');
            ASSERT_NE(kept, std::string::npos);
            EXPECT_EQ(file.substr(0, kept), c.name.substr(0, kept));
            EXPECT_NE(std::uint8_t(c.name[kept]) & 0xC0, 0x80) << "a character cut in two";
        }
        EXPECT_EQ(std::ranges::count(files, file), 0) << "shared with another name";
        files.push_back(file);
        ASSERT_TRUE(picture::WriteNote(data, c.name, created, "note of " + c.name));
    }
    for (const auto& c : cases) {
        EXPECT_EQ(picture::ReadNote(data, c.name, created), "note of " + c.name);
        EXPECT_EQ(picture::ReadNote(data, c.name, created + 1), "") << "another time";
        EXPECT_TRUE(picture::DeleteNote(data, c.name, created));
        EXPECT_EQ(picture::ReadNote(data, c.name, created), "");
    }
}

TEST(NoteRecordTest, EscapingKeepsEveryNoteWhole)
{
    const char* notes[] = {
        "plain",
        "first line\nsecond line\r\nthird",
        "C:\\pics\\a.tif and \\n literally",
        "  leading and trailing blanks  ",
        "\"quoted\"",
        "'single'",
        "\"",
        "",
        "ends with a backslash\\",
    };
    TempFolder folder;
    const std::string data = folder.path().string() + "/";
    for (const char* note : notes) {
        EXPECT_EQ(picture::EscapeNote(note).find('\n'), std::string::npos) << note;
        ASSERT_TRUE(picture::WriteNote(data, "a.tif", 1000, note)) << note;
        EXPECT_EQ(picture::ReadNote(data, "a.tif", 1000), note);
    }
    // A note written by earlier versions, with a lone backslash, reads as it stands.
    EXPECT_EQ(picture::UnescapeNote("C:\\pics"), "C:\\pics");
}

class NoteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data_ = folder_.File("data") + "/";
        std::filesystem::create_directory(folder_.File("data"));
        CxImage picture = RandomColourPicture(4, 4);
        ASSERT_TRUE(picture.Save(folder_.File("cells.tif"), ImageFormat::Tiff));
        manager_ = CImageManager::NewInstance();
        manager_->SetDataFolder(data_);
    }
    void TearDown() override { CImageManager::DeleteInstance(manager_); }

    std::string NotePath(const std::string& name) const
    {
        std::time_t created = 0;
        EXPECT_TRUE(picture::FileCreationTime(folder_.File("cells.tif"), created));
        return data_ + "PicRecord/" + picture::NoteFileName(name, created);
    }

    std::string NoteOnReload()
    {
        EXPECT_EQ(manager_->LoadImage(folder_.File("cells.tif").c_str(), true), 1);
        ImageInfo info;
        manager_->GetImageInfo(&info);
        return info.note;
    }

    TempFolder folder_;
    std::string data_;
    CImageManager* manager_ = nullptr;
};

TEST_F(NoteTest, MultiLineNoteSurvivesARoundTrip)
{
    ASSERT_EQ(manager_->LoadImage(folder_.File("cells.tif").c_str(), true), 1);
    std::string note = "nuclei stained\nexposure 20 ms\n\n  gain x2  ";
    note += std::string(400, 'x'); // longer than any fixed buffer
    manager_->SetNote(note);
    ASSERT_NE(manager_->WriteNoteRecord(""), 0);
    EXPECT_TRUE(std::filesystem::exists(NotePath("cells.tif")));
    manager_->SetNote("changed in memory only");
    EXPECT_EQ(NoteOnReload(), note);

    // The file itself: one section named after the picture, key Note, one line.
    std::ifstream in(NotePath("cells.tif"));
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    EXPECT_EQ(text.rfind("[cells.tif]\nNote=", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(NoteTest, NamesWritesAndDeletesByNameAndCreationTime)
{
    ASSERT_EQ(manager_->LoadImage(folder_.File("cells.tif").c_str(), true), 1);
    manager_->SetNote("for the new name");
    // With a name: that name's section in that name's file, with this picture's time.
    ASSERT_NE(manager_->WriteNoteRecord("we]ird [name].tif"), 0);
    EXPECT_TRUE(std::filesystem::exists(NotePath("we]ird [name].tif")));
    EXPECT_FALSE(std::filesystem::exists(NotePath("cells.tif")));
    std::time_t created = 0;
    ASSERT_TRUE(picture::FileCreationTime(folder_.File("cells.tif"), created));
    EXPECT_EQ(picture::ReadNote(data_, "we]ird [name].tif", created), "for the new name");
    // Another creation time is another file: a copy does not share the note.
    EXPECT_EQ(picture::ReadNote(data_, "we]ird [name].tif", created + 1), "");

    manager_->DeleteNoteRecord("we]ird [name].tif");
    EXPECT_FALSE(std::filesystem::exists(NotePath("we]ird [name].tif")));
    manager_->DeleteNoteRecord("never written"); // no error
    EXPECT_EQ(NoteOnReload(), "");
}

TEST_F(NoteTest, ANameWithFoldersStillKeepsItsNoteInPicRecord)
{
    ASSERT_EQ(manager_->LoadImage(folder_.File("cells.tif").c_str(), true), 1);
    manager_->SetNote("note");
    std::time_t created = 0;
    ASSERT_TRUE(picture::FileCreationTime(folder_.File("cells.tif"), created));
    // Where "../x" would lead a note outside PicRecord: a file that is not a note.
    const std::string decoy = "data/" + picture::NoteFileName("x", created);
    std::ofstream(folder_.File(decoy)) << "not a note";
    const auto filesUnder = [this] {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder_.path()))
            if (e.is_regular_file() && e.path().filename() != "cells.tif")
                files.push_back(e.path().lexically_relative(folder_.path()).string());
        std::ranges::sort(files);
        return files;
    };
    const struct
    {
        const char* name;
        const char* kept; // the name the note is filed under; null when refused
    } cases[] = {
        {"normal.jpg", "normal.jpg"},
        {"a/b", "b"},
        {"../x", "x"},
        {"/elsewhere/abs.tif", "abs.tif"},
        {"..", nullptr},
        {".", nullptr},
        {"a/..", nullptr},
        {"a/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager_->WriteNoteRecord(c.name) != 0, c.kept != nullptr);
        std::vector<std::string> expected = {decoy};
        if (c.kept)
            expected.push_back("data/PicRecord/" + picture::NoteFileName(c.kept, created));
        std::ranges::sort(expected);
        EXPECT_EQ(filesUnder(), expected);
        if (c.kept) {
            EXPECT_EQ(picture::ReadNote(data_, c.name, created), "note");
        }
        manager_->DeleteNoteRecord(c.name);
        EXPECT_EQ(filesUnder(), std::vector<std::string> {decoy});
    }
    std::ifstream in(folder_.File(decoy));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a note");
    EXPECT_FALSE(picture::WriteNote(data_, "", created, "note"));
}

TEST_F(NoteTest, WithoutAUsableDataFolderNothingIsWritten)
{
    ASSERT_EQ(manager_->LoadImage(folder_.File("cells.tif").c_str(), true), 1);
    manager_->SetNote("note");
    // A file where the PicRecord folder should be.
    std::ofstream(data_ + "PicRecord") << "x";
    EXPECT_EQ(manager_->WriteNoteRecord(""), 0);
    manager_->SetDataFolder("");
    EXPECT_EQ(manager_->WriteNoteRecord(""), 0);
    std::string folder = "unchanged";
    manager_->GetDataFolder(folder);
    EXPECT_EQ(folder, "");
}

} // namespace
