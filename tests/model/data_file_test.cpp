/*
 * Checks what DataFile::read returns for the different things that can lie at a path. The table
 * test makes a fresh folder per case, lets the case put something there, reads it with a byte cap
 * and a link setting, and compares error, bytes and detail. Two more tests cover a pipe, where a
 * plain open could wait for ever, and a file without read permission.
 */
#include "platform/data_file.h"
#include "support/bounded_fifo.h"
#include "support/file_override.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tolvane;
using DataFile::Links;
using DataFile::ReadError;

namespace {

// The limit in bytes passed to the reads below. It is small so that the table can cheaply try a
// file of exactly this size and one of 1001 bytes.
constexpr qint64 cap = 1000;

// One row of the table. An empty error means the read must succeed and give these bytes; with an
// error set, bytes is empty, because a failed read hands over no partial content.
struct Case {
    const char* name;
    // Puts something at `path`; `dir` is the folder around it.
    std::function<void(const QString& path, const QString& dir)> make;
    Links links;
    std::optional<ReadError> error;
    QByteArray bytes;
};

// Fatal assertions return only from the function they stand in, so the callers wrap this helper in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void text(const QString& path, const QByteArray& bytes)
{
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, bytes));
}

// The target comes first and need not exist: one case links to a missing file on purpose.
void link(const QString& target, const QString& path)
{
    ASSERT_TRUE(QFile::link(target, path));
}

} // namespace

TEST(DataFile, ReadsOnlyARegularFileWithinItsCap)
{
    // Serves both as the file's content and as the expected bytes, so the row at the cap shows
    // that nothing is cut off.
    const QByteArray atCap(cap, 'x');
    const Case cases[] = {
        {"regular file", [](const QString& p, const QString&) { ASSERT_NO_FATAL_FAILURE(text(p, "{\"a\": 1}")); },
         Links::Refuse, std::nullopt, "{\"a\": 1}"},
        {"empty file", [](const QString& p, const QString&) { ASSERT_NO_FATAL_FAILURE(text(p, "")); }, Links::Refuse,
         std::nullopt, ""},
        {"exactly the cap", [&](const QString& p, const QString&) { ASSERT_NO_FATAL_FAILURE(text(p, atCap)); },
         Links::Refuse, std::nullopt, atCap},
        {"one byte over the cap",
         [](const QString& p, const QString&) { ASSERT_NO_FATAL_FAILURE(text(p, QByteArray(cap + 1, 'x'))); },
         Links::Refuse, ReadError::TooLarge, ""},
        {"far over the cap",
         [](const QString& p, const QString&) { ASSERT_NO_FATAL_FAILURE(text(p, QByteArray(5 * 1024 * 1024, 'x'))); },
         Links::Refuse, ReadError::TooLarge, ""},
        {"nothing there", [](const QString&, const QString&) {}, Links::Refuse, ReadError::Missing, ""},
        {"a folder", [](const QString& p, const QString&) { QDir().mkpath(p); }, Links::Refuse,
         ReadError::NotRegularFile, ""},
        {"link to a text file, refused",
         [](const QString& p, const QString& d) {
             ASSERT_NO_FATAL_FAILURE(text(d + "/notes.txt", "my notes"));
             ASSERT_NO_FATAL_FAILURE(link(d + "/notes.txt", p));
         },
         Links::Refuse, ReadError::NotRegularFile, ""},
        {"link to a text file, followed",
         [](const QString& p, const QString& d) {
             ASSERT_NO_FATAL_FAILURE(text(d + "/notes.txt", "my notes"));
             ASSERT_NO_FATAL_FAILURE(link(d + "/notes.txt", p));
         },
         Links::Follow, std::nullopt, "my notes"},
        {"link to /dev/zero, refused",
         [](const QString& p, const QString&) { ASSERT_NO_FATAL_FAILURE(link("/dev/zero", p)); }, Links::Refuse,
         ReadError::NotRegularFile, ""},
        {"link to /dev/zero, followed",
         [](const QString& p, const QString&) { ASSERT_NO_FATAL_FAILURE(link("/dev/zero", p)); }, Links::Follow,
         ReadError::NotRegularFile, ""},
        {"link to nothing, followed",
         [](const QString& p, const QString& d) { ASSERT_NO_FATAL_FAILURE(link(d + "/gone", p)); }, Links::Follow,
         ReadError::NotRegularFile, ""},
        // Its size says 0 bytes; what it holds is far more than the cap.
        {"link to a proc file, followed",
         [](const QString& p, const QString&) { ASSERT_NO_FATAL_FAILURE(link("/proc/self/maps", p)); }, Links::Follow,
         ReadError::TooLarge, ""},
        {"link to a folder, followed", [](const QString& p, const QString& d) { ASSERT_NO_FATAL_FAILURE(link(d, p)); },
         Links::Follow, ReadError::NotRegularFile, ""},
    };
    for (const Case& c : cases) {
        // A new folder for each case, removed at the end of the pass, so nothing is left over for
        // the next one.
        QTemporaryDir dir;
        const QString path = dir.filePath("data.json");
        ASSERT_NO_FATAL_FAILURE(c.make(path, dir.path()));
        const DataFile::Contents contents = DataFile::read(path, cap, c.links);
        EXPECT_EQ(contents.error, c.error) << c.name;
        EXPECT_EQ(contents.bytes, c.bytes) << c.name;
        // A detail text is present exactly when there is an error.
        EXPECT_EQ(contents.detail.isEmpty(), !c.error) << c.name;
    }
}

TEST(DataFile, APipeIsRefusedAtOnce)
{
    // Opening a pipe for reading normally waits until a writer comes. The read has to refuse it
    // without that wait, under either link setting.
    for (const Links links : {Links::Refuse, Links::Follow}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.json");
        test::BoundedFifo fifo(path);
        ASSERT_TRUE(fifo.made());
        const DataFile::Contents contents = DataFile::read(path, cap, links);
        EXPECT_FALSE(fifo.hung());
        EXPECT_EQ(contents.error, ReadError::NotRegularFile);
    }
}

TEST(DataFile, AFileItMayNotReadIsUnreadable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.json");
    ASSERT_NO_FATAL_FAILURE(test::writeBytes(path, "{}"));
    // The file exists and is regular, but its owner may only write it, so the answer must be
    // Unreadable and not Missing.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    // Root reads a file whatever its mode; this reads as any other user does.
    const test::WithoutFileOverride asUser;
    const DataFile::Contents contents = DataFile::read(path, cap, Links::Refuse);
    EXPECT_EQ(contents.error, ReadError::Unreadable);
    EXPECT_TRUE(contents.bytes.isEmpty());
}
