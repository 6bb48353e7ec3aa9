// SPDX-License-Identifier: GPL-3.0-or-later
#include "RKKit/RKExtensions/NSDateExtensions.h"
#include "RKKit/RKExtensions/NSDictionaryExtensions.h"
#include "RKKit/RKExtensions/NSFileManagerExtensions.h"
#include "RKKit/RKExtensions/NSObjectExtensions.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

TEST(DictionaryExtensions, RemoveObjectRemovesEveryKeyWithAnEqualValue)
{
    QHash<QString, int> ratings = {{"Low", 1}, {"Can", 2}, {"Tortoise", 1}, {"Slint", 3}};
    // The two keys mapped to 1 must both go, not just the first one found, while the other two
    // entries stay.
    DictionaryExtensions::removeObject(ratings, 1);
    EXPECT_EQ(ratings, (QHash<QString, int>{{"Can", 2}, {"Slint", 3}}));

    QMap<int, QString> names = {{1, "a"}, {2, "b"}};
    // A value that no entry holds leaves the map exactly as it was.
    DictionaryExtensions::removeObject(names, QString("c"));
    EXPECT_EQ(names, (QMap<int, QString>{{1, "a"}, {2, "b"}}));

    QVariantMap mixed = {{"x", 5}, {"y", "5"}, {"z", 5}};
    // Keys x and z both hold the integer 5, so both must be gone afterwards.
    DictionaryExtensions::removeObject(mixed, QVariant(5));
    EXPECT_FALSE(mixed.contains("x"));
    EXPECT_FALSE(mixed.contains("z"));
}

// The low 32 bits of the address are rotated right by four. For 0x12345678 the low nibble 8 wraps
// round to the top, giving 0x81234567, and 0x1 likewise becomes 0x10000000.
TEST(ObjectExtensions, HashRotatesTheLow32AddressBitsRightByFour)
{
    struct Case {
        std::uintptr_t address;
        quint32 expected;
    };
    // Zero maps to zero, and 0x10 shows a plain shift where no set bit wraps round.
    const Case cases[] = {
        {0x12345678u, 0x81234567u},
        {0x1u, 0x10000000u},
        {0x10u, 0x1u},
        {0u, 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectExtensions::hash(reinterpret_cast<const void*>(c.address)), c.expected) << c.address;
}

TEST(DateExtensions, StringFromTimeIntervalShowsOneUnit)
{
    struct Case {
        double seconds;
        const char* expected;
    };
    // Per these cases, the magnitude is taken modulo one day and shown as whole hours from 3600
    // seconds up, else as whole minutes from 60 up, else as an empty string. So 86460 (one day
    // plus 60) reads "1 minute", 5400 truncates 1.5 hours to "1 hour", and -7200.9 reads "2
    // hours". NaN gives an empty string, and negative infinity lands where 1e300 does.
    const Case cases[] = {
        {0, ""},
        {59, ""},
        {59.9, ""},
        {60, "1 minute"},
        {61, "1 minute"},
        {119, "1 minute"},
        {120, "2 minutes"},
        {3599, "59 minutes"},
        {3600, "1 hour"},
        {5400, "1 hour"},
        {7200, "2 hours"},
        {86399, "23 hours"},
        {86400, ""},
        {86460, "1 minute"},
        {90000, "1 hour"},
        {-61, "1 minute"},
        {-7200.9, "2 hours"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        // Saturates at the largest whole number of seconds: 15 hours of the day.
        {1e300, "15 hours"},
        {-std::numeric_limits<double>::infinity(), "15 hours"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateExtensions::stringFromTimeInterval(c.seconds), QString(c.expected)) << c.seconds;
}

TEST(DateExtensions, EarlierAndLaterThan)
{
    const QDateTime earlier(QDate(2004, 3, 1), QTime(12, 0), Qt::UTC);
    const QDateTime later = earlier.addSecs(1);
    // Dates only one second apart must already be ordered correctly in both directions.
    EXPECT_TRUE(DateExtensions::earlierThan(earlier, later));
    EXPECT_FALSE(DateExtensions::laterThan(earlier, later));
    EXPECT_FALSE(DateExtensions::earlierThan(later, earlier));
    EXPECT_TRUE(DateExtensions::laterThan(later, earlier));
    // Equal dates, even as different objects in different zones: not earlier, so later.
    const QDateTime same = earlier.toOffsetFromUtc(3600);
    // toOffsetFromUtc keeps the instant and changes only the offset, so both comparisons must go
    // by instant, not by the clock time shown.
    EXPECT_FALSE(DateExtensions::earlierThan(earlier, same));
    EXPECT_TRUE(DateExtensions::laterThan(earlier, same));
}

// Each test gets a fresh temporary directory, which QTemporaryDir deletes on destruction by
// default. path() resolves a relative name inside that directory.
class FileManagerExtensionsTest : public ::testing::Test
{
protected:
    // Stops the test before its body runs if the temporary directory could not be created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
};

TEST_F(FileManagerExtensionsTest, CreatesEveryMissingDirectoryAndAnEmptyFile)
{
    const QString file = path("a/b/c/notes.txt");
    ASSERT_TRUE(QDir::isAbsolutePath(file));
    // All three missing parent levels must be created before the empty file itself.
    FileManagerExtensions::createFileAtPathRecursive(file);
    EXPECT_TRUE(QFileInfo(path("a")).isDir());
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    const QFileInfo info(file);
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size(), 0);
}

TEST_F(FileManagerExtensionsTest, LeavesAnExistingFileUntouched)
{
    const QString file = path("kept.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("original");
    }
    // Neither call may replace an existing file: the plain create and the one given new contents
    // both leave the eight bytes "original" in place.
    FileManagerExtensions::createFileAtPathRecursive(file);
    FileManagerExtensions::createFileAtPathRecursiveContentsAttributes(file, "replaced", std::nullopt);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("original"));
}

TEST_F(FileManagerExtensionsTest, WritesContentsAndPermissionsOfANewFile)
{
    const QString file = path("x/settings.json");
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    FileManagerExtensions::createFileAtPathRecursiveContentsAttributes(file, "{}", ownerOnly);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{}"));
    // Masking with the group and other read bits compares just the bits that matter: owner read
    // and write set, group and other read clear. Any further bits the platform reports are
    // ignored.
    EXPECT_EQ(f.permissions() & (ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther), ownerOnly);
}

TEST_F(FileManagerExtensionsTest, CreatesDirectoriesIncludingTheLast)
{
    // The last component r is created as a directory too, not treated as a file name.
    FileManagerExtensions::createDirectoryAtPathRecursive(path("p/q/r"));
    EXPECT_TRUE(QFileInfo(path("p/q/r")).isDir());
    // Again, over what exists: nothing changes and nothing fails.
    FileManagerExtensions::createDirectoryAtPathRecursive(path("p/q/r"));
    EXPECT_TRUE(QFileInfo(path("p/q/r")).isDir());
}

TEST_F(FileManagerExtensionsTest, AFileInTheWayStopsNothingAndIsKept)
{
    const QString blocker = path("blocker");
    FileManagerExtensions::createFileAtPathRecursiveContentsAttributes(blocker, "data", std::nullopt);
    // A regular file sits where a directory is needed. Both calls must return quietly, keep its
    // four bytes and create nothing beneath it.
    FileManagerExtensions::createFileAtPathRecursive(path("blocker/inner/file"));
    FileManagerExtensions::createDirectoryAtPathRecursive(path("blocker/inner"));
    EXPECT_TRUE(QFileInfo(blocker).isFile());
    EXPECT_EQ(QFileInfo(blocker).size(), 4);
    EXPECT_FALSE(QFileInfo::exists(path("blocker/inner")));
}
