// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UserDefaults.h"
#include "RKKit/RKExtensions/NSUserDefaultsExtensions.h"

#include "support/ChildRoles.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Creates the "corvale" subdirectory first, because QFile does not create missing directories.
// Then it writes the given bytes verbatim, so a test can open a store on a file whose contents it
// chose, including text that is not JSON.
QString writeFile(const QTemporaryDir& dir, const QByteArray& contents)
{
    const QString path = dir.filePath("corvale/defaults.json");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    return path;
}

// Reads the file with plain QJsonDocument, independent of UserDefaults. A missing file, or one
// that is not a JSON object, yields an empty QJsonObject, so contains() is false and value() is
// undefined for every key.
QJsonObject readJson(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(UserDefaults, StandardFileFollowsXdgConfigHome)
{
    // The expected path is built from XDG_CONFIG_HOME as this process sees it. If the variable is
    // unset, qEnvironmentVariable returns an empty string and the expectation becomes
    // "/corvale/defaults.json".
    EXPECT_EQ(UserDefaults::standardFilePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/corvale/defaults.json");
}

TEST(UserDefaults, FloatForKeyReadsNumbersAndLeadingNumbersOfTexts)
{
    QTemporaryDir dir;
    // The file does not exist yet; every read in this test sees only values set in memory on this
    // store.
    UserDefaults defaults(dir.filePath("d.json"));
    // Each value is stored, then read back as a float. Texts give their leading number: "1.2.7"
    // stops at the second dot (1.2), leading spaces are skipped, trailing " pixels" is ignored and
    // "-3e2" gives -300. Text with no leading number, the empty string and a list all give 0.
    const struct {
        QVariant value;
        float expected;
    } cases[] = {
        {QString("125"), 125.0f},
        {QString("1.3"), 1.3f},
        {QString("1.2.7"), 1.2f},
        {QString("  42 pixels"), 42.0f},
        {QString("-3e2"), -300.0f},
        {QString("none"), 0.0f},
        {QString(""), 0.0f},
        {2.5, 2.5f},
        {QVariantList{1, 2}, 0.0f},
    };
    // Every case overwrites the same key, so each read sees only that case's value.
    for (const auto& c : cases) {
        defaults.setObjectForKey(c.value, "Value");
        EXPECT_FLOAT_EQ(defaults.floatForKey("Value"), c.expected) << c.value.toString().toStdString();
    }
    // A key that was never set reads as 0, not as a failure.
    EXPECT_EQ(defaults.floatForKey("Missing"), 0.0f);
}

TEST(UserDefaults, ArraysComeBackWithTheirDictionariesAndNonArraysAreNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    // Two maps mixing text and doubles, one text non-ASCII, so nested maps and Unicode must
    // survive the trip to disk.
    const QVariantList history{QVariantMap{{"Name", "abc"}, {"Rating", 2.0}}, QVariantMap{{"Name", "Sigur R\u00f3s"}, {"Rating", 7.5}}};
    {
        // The inner scope destroys this store before the reread at 87 without calling synchronize.
        // The reread therefore only passes if destroying the store writes its values.
        UserDefaults defaults(path);
        defaults.setObjectForKey(history, "HistoricalCorrelations");
        // Stored as a QStringList, it comes back at 89 as a QVariantList of the same strings.
        defaults.setObjectForKey(QStringList{"A", "B"}, "CorrelationLookupNodes");
        defaults.setObjectForKey(QString("not a list"), "Text");
        EXPECT_EQ(defaults.arrayForKey("HistoricalCorrelations"), history) << "a value written is read back in the same run";
    }
    UserDefaults reread(path);
    EXPECT_EQ(reread.arrayForKey("HistoricalCorrelations"), history);
    EXPECT_EQ(reread.arrayForKey("CorrelationLookupNodes"), (QVariantList{"A", "B"}));
    // arrayForKey returns an empty optional both for a value of another kind and for a missing
    // key. The text itself still reads through stringForKey.
    EXPECT_FALSE(reread.arrayForKey("Text").has_value());
    EXPECT_FALSE(reread.arrayForKey("Missing").has_value());
    EXPECT_EQ(reread.stringForKey("Text"), QString("not a list"));
}

TEST(UserDefaults, TheFileReadsBackAsWrittenWithThePlainDocumentReader)
{
    // Every kind of value the store holds, with the texts and numbers a writer gets wrong:
    // what the file says must read back the same with QJsonDocument, as an older build reads it.
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    // Texts cover JSON escapes (quote, backslash, control characters, U+2028/U+2029) and
    // characters outside the Basic Multilingual Plane. Numbers cover negative zero, the smallest
    // denormal, values near the ends of double range, large qint64 values and the largest float.
    const QJsonObject values{
        {"Texts", QJsonArray{"", "plain", "quote \" backslash \\ slash /", "tab\tnew line\ncarriage\rbell\a\x01\x1f", "Bj\u00f6rk",
                             QString::fromUtf8("坂本 龍一"), QString::fromUtf8("Кино 🎸"), "\u2028\u2029"}},
        {"Numbers", QJsonArray{0, -0.0, 0.1, 1.0 / 3, double(0.1f), 125, -7, 1e300, -1e-300, 4.9e-324, 9007199254740993.0,
                               qint64(1) << 60, -(qint64(1) << 62), 3.4028234663852886e38}},
        {"Nested", QJsonArray{QJsonObject{{"Name", "a"}, {"Rating", 1.5}}, QJsonArray{}, QJsonObject{}, QJsonArray{QJsonArray{true}}}},
        {"Flags", QJsonArray{true, false, QJsonValue::Null}},
        {"Empty", QJsonObject{}},
    };
    {
        UserDefaults defaults(path);
        // toVariant turns JSON arrays into QVariantList and objects into QVariantMap. The store
        // must turn them back into exactly the same JSON for the comparison at 119 to hold.
        for (auto it = values.begin(); it != values.end(); ++it)
            defaults.setObjectForKey(it.value().toVariant(), it.key());
        defaults.setFloatForKey(125.0f, "DrawerSplitHeight");
        ASSERT_TRUE(defaults.synchronize());
    }
    // Comparing whole objects makes any lost key, extra key or changed value fail, not just the
    // ones checked individually.
    QJsonObject expected = values;
    expected.insert("DrawerSplitHeight", 125);
    EXPECT_EQ(readJson(path), expected);
    // Element 11 is qint64(1) << 60; it is read back with toInteger and compared as a whole
    // number.
    EXPECT_EQ(readJson(path).value("Numbers").toArray().at(11).toInteger(), qint64(1) << 60) << "large integers stay exact";

    UserDefaults reread(path);
    // objectForKey gives nested arrays and objects as the same QVariantList/QVariantMap shapes
    // that toVariant produces.
    EXPECT_EQ(reread.objectForKey("Nested"), values.value("Nested").toVariant()) << "arrays read as lists and maps";
    EXPECT_EQ(reread.jsonArrayForKey("Texts"), values.value("Texts").toArray());
    EXPECT_EQ(reread.floatForKey("DrawerSplitHeight"), 125.0f);
}

TEST(UserDefaults, AValueEqualToTheStoredOneLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    UserDefaults defaults(path);
    defaults.setObjectForKey(QVariantList{"A", "B"}, "CorrelationLookupNodes");
    defaults.setFloatForKey(1.5f, "DrawerSplitHeight");
    ASSERT_TRUE(defaults.synchronize());
    // The inode identifies the file object on disk. A write that renames a new file into place
    // (see 209) changes it.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    // A second store loads the file, sets both keys to the values already stored, and removes a
    // key that was never there.
    UserDefaults next(path);
    next.setObjectForKey(QVariantList{"A", "B"}, "CorrelationLookupNodes");
    next.setFloatForKey(1.5f, "DrawerSplitHeight");
    next.setObjectForKey(QVariant(), "Missing");
    ASSERT_TRUE(next.synchronize());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    // The same inode after synchronize means no replacement happened: equal values and removing an
    // absent key cause no write.
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";

    // A real change on the same store must still reach the file.
    next.setObjectForKey(QVariantList{"A"}, "CorrelationLookupNodes");
    ASSERT_TRUE(next.synchronize());
    EXPECT_EQ(UserDefaults(path).arrayForKey("CorrelationLookupNodes"), (QVariantList{"A"}));
}

TEST(UserDefaults, RegisteredFallbacksAreReadButNeverWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    UserDefaults defaults(path);
    // The fallback is the text "125"; floatForKey reads its leading number, giving 125.
    defaults.registerDefaults({{"DrawerSplitHeight", "125"}});
    EXPECT_FLOAT_EQ(defaults.floatForKey("DrawerSplitHeight"), 125.0f);

    defaults.setFloatForKey(200.0f, "DrawerSplitHeight");
    EXPECT_FLOAT_EQ(defaults.floatForKey("DrawerSplitHeight"), 200.0f);
    // An invalid QVariant removes the stored value. readJson then finds no such key whether or not
    // the file exists yet.
    defaults.setObjectForKey(QVariant(), "DrawerSplitHeight");
    EXPECT_FALSE(readJson(path).contains("DrawerSplitHeight"));
    EXPECT_FLOAT_EQ(defaults.floatForKey("DrawerSplitHeight"), 125.0f) << "the fallback shows again after removal";

    // Storing another key and synchronizing produces a real file, which must still hold no
    // fallback key.
    defaults.setObjectForKey(QString("1.3"), "RKVersionChecker");
    ASSERT_TRUE(defaults.synchronize());
    const QJsonObject stored = readJson(path);
    EXPECT_EQ(stored.value("RKVersionChecker").toString(), "1.3");
    EXPECT_FALSE(stored.contains("DrawerSplitHeight"));
}

TEST(UserDefaults, GeometryKeysAreSeparateNumbers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    UserDefaults defaults(path);
    // A rect is stored as four separate numbers under dotted keys (see 186), a point as two.
    UserDefaultsExtensions::setRectForKey(defaults, QRectF(10, 20, 300, 400), "Frame");
    UserDefaultsExtensions::setPointForKey(defaults, QPointF(1.5, 2.5), "Spot");
    EXPECT_EQ(UserDefaultsExtensions::rectForKey(defaults, "Frame"), QRectF(10, 20, 300, 400));
    EXPECT_EQ(UserDefaultsExtensions::pointForKey(defaults, "Spot"), QPointF(1.5, 2.5));
    // A rect that was never stored reads as a null QRectF.
    EXPECT_EQ(UserDefaultsExtensions::rectForKey(defaults, "Never"), QRectF());
    defaults.synchronize();
    const QStringList keys = readJson(path).keys();
    // QJsonObject::keys() returns keys sorted, which is why "height" precedes "width" in the
    // expected list.
    EXPECT_EQ(keys, (QStringList{"Frame.origin.x", "Frame.origin.y", "Frame.size.height", "Frame.size.width", "Spot.x", "Spot.y"}));
}

TEST(UserDefaults, UnreadableFilesAreMovedAsideAndTheStoreStartsEmpty)
{
    // Four unreadable kinds: broken syntax, an unterminated object, valid JSON that is an array
    // rather than an object, and bytes that are not valid UTF-8.
    const QByteArray bad[] = {"{ not json", "{\"CorrelationLookupNodes\": [\"A\", \"B\"", "[1, 2, 3]", "\xff\xfe\x00garbage"};
    for (const QByteArray& contents : bad) {
        // A fresh directory per case, so each case finds exactly one moved-aside file.
        QTemporaryDir dir;
        const QString path = writeFile(dir, contents);
        {
            // Opened on a bad file, the store acts as empty. The value set here is written when
            // the store is destroyed at the closing brace.
            UserDefaults defaults(path);
            EXPECT_FALSE(defaults.objectForKey("CorrelationLookupNodes").isValid());
            defaults.setObjectForKey(QStringList{"C"}, "CorrelationLookupNodes");
        }
        // The moved file keeps the base name plus ".corrupt-" and a suffix; the glob matches any
        // suffix.
        const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({"defaults.json.corrupt-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << contents.constData();
        QFile kept(QFileInfo(path).absolutePath() + "/" + aside.first());
        kept.open(QIODevice::ReadOnly);
        // The aside file must hold the original bytes unchanged, not a re-serialised copy.
        EXPECT_EQ(kept.readAll(), contents) << "the user's bytes are kept as they were";
        EXPECT_EQ(readJson(path).value("CorrelationLookupNodes").toArray().size(), 1);
    }
}

TEST(UserDefaults, WritesReplaceTheFileAtomically)
{
    // The file is written beside and renamed into place, so a reader (or a crash) never
    // sees half a file: the old file's inode is replaced rather than rewritten in place.
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    UserDefaults defaults(path);
    defaults.setObjectForKey(QString("one"), "Key");
    ASSERT_TRUE(defaults.synchronize());
    struct stat before{};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);
    defaults.setObjectForKey(QString("two"), "Key");
    ASSERT_TRUE(defaults.synchronize());
    struct stat after{};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &after), 0);
    // A different inode shows the path now names a new file, not the old one rewritten.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(readJson(path).value("Key").toString(), "two");
}

// The child of the restart test below: it writes through the standard store and ends.
const ChildRole writerChild("writer", [](const QString&) {
    // Runs in a child process. The parent reads the result at 243 from the corvale directory under
    // the temporary directory it handed to startChild.
    UserDefaults::standardUserDefaults().setObjectForKey(QStringList{"Pink Floyd", "Bj\u00f6rk"}, "CorrelationLookupNodes");
    UserDefaults::standardUserDefaults().setFloatForKey(1.5f, "DrawerSplitHeight");
    // No explicit synchronize: the store writes on its way out.
});

TEST(UserDefaults, StandardStoreSurvivesARestart)
{
    QTemporaryDir home;
    QProcess child;
    // Launches the "writer" role with the temporary directory, then waits up to 20 seconds. The
    // child's output is shown if it exits non-zero.
    startChild(child, "writer", {}, home.path());
    ASSERT_TRUE(child.waitForFinished(20000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();

    UserDefaults next(home.path() + "/corvale/defaults.json");
    EXPECT_EQ(next.arrayForKey("CorrelationLookupNodes"), (QVariantList{"Pink Floyd", "Bj\u00f6rk"}));
    EXPECT_FLOAT_EQ(next.floatForKey("DrawerSplitHeight"), 1.5f);
}

TEST(UserDefaults, AFileBrokenWhileRunningIsMovedAsideAndUntouchedKeysSurvive)
{
    QTemporaryDir dir;
    // The file starts valid with two keys, which the store loads; 253 confirms the load.
    const QString path = writeFile(dir, R"({"ServiceURL": "http://127.0.0.1:9000", "CorrelationLookupNodes": ["A"]})");
    UserDefaults defaults(path);
    ASSERT_EQ(defaults.stringForKey("ServiceURL"), QString("http://127.0.0.1:9000"));

    // Someone edits the file by hand and leaves it broken; then the app quits and writes.
    const QByteArray broken = R"({"ServiceURL": "http://127.0.0.1:9001", "Corr)";
    {
        // The file is truncated and rewritten behind the store's back with text that is not valid
        // JSON and carries a different value.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
    }
    // Only the list is changed. synchronize must notice the file is now unreadable, move it aside,
    // and write every key it holds. ServiceURL therefore gets the value loaded at 252, not the one
    // in the broken text.
    defaults.setObjectForKey(QStringList{"B"}, "CorrelationLookupNodes");
    ASSERT_TRUE(defaults.synchronize());

    const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({"defaults.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(path).absolutePath() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken) << "the broken file is kept as it was";
    const QJsonObject written = readJson(path);
    EXPECT_EQ(written.value("ServiceURL").toString(), "http://127.0.0.1:9000") << "a key the app never touched";
    EXPECT_EQ(written.value("CorrelationLookupNodes").toArray().size(), 1);
}

TEST(UserDefaults, KeysWrittenByAnotherProcessMeanwhileAreKept)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, R"({"CorrelationLookupNodes": ["A"]})");
    UserDefaults defaults(path);
    ASSERT_TRUE(defaults.arrayForKey("CorrelationLookupNodes").has_value());
    {
        // QSaveFile replaces the file the way another process would, adding two keys this store
        // never loaded.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"CorrelationLookupNodes": ["A"], "RKVersionChecker": "1.3", "ServiceURL": "http://x:1"})");
        ASSERT_TRUE(file.commit());
    }
    // synchronize merges: keys that appeared on disk meanwhile are kept, and this store's change
    // is added.
    defaults.setFloatForKey(150.0f, "DrawerSplitHeight");
    ASSERT_TRUE(defaults.synchronize());
    const QJsonObject written = readJson(path);
    EXPECT_EQ(written.value("RKVersionChecker").toString(), "1.3");
    EXPECT_EQ(written.value("ServiceURL").toString(), "http://x:1");
    EXPECT_EQ(written.value("DrawerSplitHeight").toDouble(), 150.0);
}

TEST(UserDefaults, AValueOfTheWrongKindIsKeptAsideBeforeItIsReplaced)
{
    QTemporaryDir dir;
    // A text where a list is expected, a number where text is expected, and a list that no one
    // reads as another kind.
    const QString path = writeFile(dir, R"({"CorrelationLookupNodes": "Portishead", "FollowedPlayer": 7, "Other": [1]})");
    UserDefaults defaults(path);
    // A read of the wrong kind gives an empty optional rather than a converted value.
    EXPECT_FALSE(defaults.arrayForKey("CorrelationLookupNodes").has_value());
    EXPECT_FALSE(defaults.stringForKey("FollowedPlayer").has_value());
    defaults.setObjectForKey(QStringList{"Massive Attack"}, "CorrelationLookupNodes");
    defaults.setObjectForKey(QStringList{"Unread"}, "Other"); // read by no one as the wrong kind: nothing to keep
    ASSERT_TRUE(defaults.synchronize());

    // The glob "defaults.json.*" catches every aside file. Only the key that was both read as the
    // wrong kind and then replaced gets one, and its name carries the key.
    const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({"defaults.json.*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << aside.join(", ").toStdString();
    EXPECT_TRUE(aside.first().startsWith("defaults.json.CorrelationLookupNodes.corrupt-"));
    // The aside file is itself JSON, holding the old value under its key.
    EXPECT_EQ(readJson(QFileInfo(path).absolutePath() + "/" + aside.first()).value("CorrelationLookupNodes").toString(), "Portishead");
    EXPECT_EQ(readJson(path).value("CorrelationLookupNodes").toArray().first().toString(), "Massive Attack");
    // Read as the wrong kind but never set, this key stays in the main file and gets no aside
    // file.
    EXPECT_EQ(readJson(path).value("FollowedPlayer").toInt(), 7) << "read but not replaced: it stays where it is";
}

TEST(UserDefaults, AFileBrokenBeforeAnUnchangedWriteGetsTheStoresValuesBack)
{
    // Values set equal to what the store holds write nothing; but when the file turned out
    // unreadable on the way (and was moved aside), the store's values must reach the disk again.
    QTemporaryDir dir;
    // The two keys are later set to these same values.
    const QString path = writeFile(dir, R"({"CorrelationLookupNodes": ["Portishead"], "DrawerSplitHeight": 125})");
    {
        UserDefaults defaults(path);
        ASSERT_EQ(defaults.arrayForKey("CorrelationLookupNodes"), QVariantList{"Portishead"});
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // These bytes are not valid JSON, so the file is unreadable at the next synchronize.
        broken.write("}]\"daehsitroP\"[ :\"sedoNpukooLnoitalerroC\"{ and more");
        broken.close();
        // These values equal what the store loaded, so with an intact file nothing would be
        // written (see 146). Because the file is moved aside, synchronize must write them again.
        defaults.setObjectForKey(QStringList{"Portishead"}, "CorrelationLookupNodes");
        defaults.setFloatForKey(125.0f, "DrawerSplitHeight");
        ASSERT_TRUE(defaults.synchronize());
    }
    // The list is back on disk even though no value differed from what the store held.
    EXPECT_EQ(readJson(path).value("CorrelationLookupNodes").toArray(), QJsonArray{"Portishead"});
}
