// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UserDefaults.h"
#include "Platform/LoggingCategories.h"

#include "Platform/TextNumbers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <sys/stat.h>

namespace {

// Reads a JSON object; an empty file is an empty object. Arrays and objects are kept as they
// were parsed, not converted element by element: a long array that nobody reads, or that its
// reader takes as JSON, costs no conversion, and is written back from the same data.
bool parseJsonObject(const QByteArray& bytes, QSettings::SettingsMap& map)
{
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isArray())
            map.insert(it.key(), QVariant::fromValue(value.toArray()));
        else if (value.isObject())
            map.insert(it.key(), QVariant::fromValue(value.toObject()));
        else
            map.insert(it.key(), value.toVariant());
    }
    return true;
}

QString asideSuffix()
{
    return QStringLiteral(".corrupt-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

// What each defaults file held when it was last read or written whole. When a file is found
// broken later on, these are the keys it is written back with, so that the keys this process
// never touched survive someone else's broken edit.
// Never destroyed: a store destroyed at exit still writes its file through here, after the
// function-local statics made later than it are gone.
QMutex& lastGoodMutex()
{
    static QMutex* mutex = new QMutex;
    return *mutex;
}
QHash<QString, QSettings::SettingsMap>& lastGoodContents()
{
    static auto* contents = new QHash<QString, QSettings::SettingsMap>;
    return *contents;
}

QString filePathOf(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? QFileInfo(file->fileName()).absoluteFilePath() : QString();
}

void rememberContents(const QString& path, const QSettings::SettingsMap& map)
{
    const QMutexLocker lock(&lastGoodMutex());
    lastGoodContents().insert(path, map);
}

// Moves a file that is not a JSON object out of the way, so the user's bytes are kept for
// inspection instead of being overwritten by the next write.
void setAsideUnreadableFile(const QString& path)
{
    const QString aside = path + asideSuffix();
    if (QFile::rename(path, aside))
        qCWarning(lcDefaults) << path << "is not valid JSON; moved it to" << aside;
    else
        qCWarning(lcDefaults) << path << "is not valid JSON and could not be moved aside";
}

// The length of the file last read or written: the next text is about as long, and a buffer
// grown step by step to two megabytes would be copied again and again.
std::atomic<qsizetype> lastFileLength{0};

// QSettings reads the file when the store is made and again before every write whenever the
// file has changed on disk; both come here.
bool readJsonObject(QIODevice& device, QSettings::SettingsMap& map)
{
    const QString path = filePathOf(device);
    const QByteArray bytes = device.readAll();
    lastFileLength.store(bytes.size());
    if (parseJsonObject(bytes, map)) {
        rememberContents(path, map);
        return true;
    }
    if (path.isEmpty())
        return false;
    setAsideUnreadableFile(path);
    const QMutexLocker lock(&lastGoodMutex());
    map = lastGoodContents().value(path);
    return true;
}

// The file's text, laid out as QJsonDocument::Indented lays it out, written directly: the
// document writer prints every number with a general-purpose conversion that falls back to
// big-number arithmetic for most single-precision totals, and a history of twenty thousand
// artists took it longer to write than everything else at quit.
class JsonWriter {
public:
    explicit JsonWriter(QByteArray& out)
        : m_out(out)
    {
    }

    void writeString(QStringView text)
    {
        m_out += '"';
        bool plain = true;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80 || u < 0x20 || u == u'"' || u == u'\\') {
                plain = false;
                break;
            }
        }
        if (plain) {
            for (const QChar c : text)
                m_out += char(c.unicode());
        } else {
            // UTF-8 bytes of characters beyond ASCII are all 0x80 or above: only ASCII needs escaping.
            for (const char byte : text.toUtf8()) {
                switch (byte) {
                case '"': m_out += "\\\""; break;
                case '\\': m_out += "\\\\"; break;
                case '\b': m_out += "\\b"; break;
                case '\f': m_out += "\\f"; break;
                case '\n': m_out += "\\n"; break;
                case '\r': m_out += "\\r"; break;
                case '\t': m_out += "\\t"; break;
                default:
                    if (static_cast<unsigned char>(byte) < 0x20) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(byte));
                        m_out += escaped;
                    } else {
                        m_out += byte;
                    }
                }
            }
        }
        m_out += '"';
    }

    // The shortest text that reads back as the same double; whole numbers without a fraction,
    // as the document writer prints them; a number JSON cannot hold as null, as it does too.
    void writeNumber(const QJsonValue& value)
    {
        const double number = value.toDouble();
        char text[40];
        std::to_chars_result written{};
        if (!std::isfinite(number)) {
            m_out += "null";
            return;
        }
        const qint64 whole = value.toInteger(0);
        if (double(whole) == number)
            written = std::to_chars(text, text + sizeof text, whole);
        else
            written = std::to_chars(text, text + sizeof text, number);
        m_out.append(text, written.ptr - text);
    }

    void writeValue(const QJsonValue& value, int depth)
    {
        switch (value.type()) {
        case QJsonValue::Bool: m_out += value.toBool() ? "true" : "false"; break;
        case QJsonValue::Double: writeNumber(value); break;
        case QJsonValue::String: writeString(value.toString()); break;
        case QJsonValue::Array: writeArray(value.toArray(), depth); break;
        case QJsonValue::Object: writeObject(value.toObject(), depth); break;
        case QJsonValue::Null:
        case QJsonValue::Undefined: m_out += "null"; break;
        }
    }

    void writeArray(const QJsonArray& array, int depth)
    {
        if (array.isEmpty()) {
            m_out += "[]";
            return;
        }
        m_out += "[\n";
        for (qsizetype i = 0; i < array.size(); ++i) {
            indent(depth + 1);
            writeValue(array.at(i), depth + 1);
            m_out += i + 1 < array.size() ? ",\n" : "\n";
        }
        indent(depth);
        m_out += ']';
    }

    void writeObject(const QJsonObject& object, int depth)
    {
        if (object.isEmpty()) {
            m_out += "{}";
            return;
        }
        m_out += "{\n";
        for (auto it = object.begin(); it != object.end(); ++it) {
            writeMember(it.key(), it.value(), depth + 1);
            m_out += it + 1 != object.end() ? ",\n" : "\n";
        }
        indent(depth);
        m_out += '}';
    }

    void writeMember(const QString& key, const QJsonValue& value, int depth)
    {
        indent(depth);
        writeString(key);
        m_out += ": ";
        writeValue(value, depth);
    }

    void indent(int depth) { m_out.append(4 * depth, ' '); }

private:
    QByteArray& m_out;
};

// A stored value as JSON; arrays and objects kept as parsed are written from the same data.
QJsonValue jsonValueOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QJsonArray:
        return value.toJsonArray();
    case QMetaType::QJsonObject:
        return value.toJsonObject();
    default:
        return QJsonValue::fromVariant(value);
    }
}

QByteArray jsonText(const QSettings::SettingsMap& map)
{
    QByteArray out;
    const qsizetype hint = lastFileLength.load();
    out.reserve(std::max<qsizetype>(4096, hint + hint / 8));
    JsonWriter writer(out);
    out += "{\n";
    for (auto it = map.begin(); it != map.end(); ++it) {
        writer.writeMember(it.key(), jsonValueOf(it.value()), 1);
        out += std::next(it) != map.end() ? ",\n" : "\n";
    }
    out += "}\n";
    lastFileLength.store(out.size());
    return out;
}

bool writeJsonObject(QIODevice& device, const QSettings::SettingsMap& map)
{
    if (device.write(jsonText(map)) < 0)
        return false;
    rememberContents(filePathOf(device), map);
    return true;
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJsonObject, writeJsonObject);
    return format;
}

// A stored value as readers see it: arrays and objects kept as parsed come out as lists and
// maps, as every other value does.
QVariant plainValue(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::QJsonArray:
        return stored.toJsonArray().toVariantList();
    case QMetaType::QJsonObject:
        return stored.toJsonObject().toVariantMap();
    default:
        return stored;
    }
}

// Which file is at the path and whether it was written since: an atomic replace makes a new
// file (another inode), an edit in place changes the size or the modification time.
UserDefaults::FileStamp fileStampOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {qint64(status.st_ino), qint64(status.st_size), qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec)};
}

// A key name as a piece of a file name.
QString fileNamePiece(const QString& key)
{
    QString piece = key;
    for (QChar& c : piece) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return piece;
}

} // namespace

QString UserDefaults::standardFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/corvale/defaults.json");
}

UserDefaults& UserDefaults::standardUserDefaults()
{
    static UserDefaults defaults(standardFilePath());
    return defaults;
}

UserDefaults::UserDefaults(const QString& filePath)
    : m_filePath(filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    m_settings = std::make_unique<QSettings>(filePath, jsonFormat());
    m_settings->setFallbacksEnabled(false);
    m_syncedStamp = fileStampOf(filePath); // the settings read the file when made
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    const QVariant stored = m_settings->value(key);
    if (stored.isValid())
        return plainValue(stored);
    return m_registered.value(key);
}

bool UserDefaults::isStored(const QVariant& value, const QString& key) const
{
    if (!m_settings->contains(key))
        return !value.isValid();
    const QVariant stored = m_settings->value(key);
    if (stored.typeId() == QMetaType::QJsonArray && value.typeId() == QMetaType::QJsonArray)
        return stored.toJsonArray() == value.toJsonArray();
    return value.isValid() && plainValue(stored) == plainValue(value);
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    // Nothing to write when the value is what the store holds and the file is still what the
    // store read or wrote: quitting unchanged leaves the file alone. When the file changed
    // meanwhile (another writer, or bytes that do not read), the value is written all the same.
    if (isStored(value, key) && m_syncedStamp.inode != 0 && m_syncedStamp == fileStampOf(m_filePath))
        return;
    keepAsideIfMisTyped(key);
    m_pending = true;
    if (!value.isValid())
        m_settings->remove(key);
    else
        m_settings->setValue(key, value);
}

std::optional<QJsonArray> UserDefaults::jsonArrayForKey(const QString& key) const
{
    const QVariant stored = m_settings->value(key);
    if (stored.typeId() == QMetaType::QJsonArray)
        return stored.toJsonArray();
    const std::optional<QVariantList> list = arrayForKey(key);
    if (!list)
        return std::nullopt;
    return QJsonArray::fromVariantList(*list);
}

void UserDefaults::setJsonArrayForKey(const QJsonArray& array, const QString& key)
{
    setObjectForKey(QVariant::fromValue(array), key);
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        noteMisTyped(key);
        return std::nullopt;
    }
    return value.toList();
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QString) {
        noteMisTyped(key);
        return std::nullopt;
    }
    return value.toString();
}

float UserDefaults::floatForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toFloat();
    case QMetaType::Bool:
        return value.toBool() ? 1.0f : 0.0f;
    case QMetaType::QString:
        return floatValue(value.toString().toStdString());
    default:
        noteMisTyped(key);
        return 0.0f;
    }
}

void UserDefaults::setFloatForKey(float value, const QString& key)
{
    setObjectForKey(double(value), key);
}

void UserDefaults::noteMisTyped(const QString& key) const
{
    if (m_settings->contains(key))
        m_misTyped.insert(key);
}

// A stored value of a kind its reader cannot use was most likely written by hand or by
// another program; before it is replaced, it is written beside the store, as found.
void UserDefaults::keepAsideIfMisTyped(const QString& key)
{
    if (!m_misTyped.remove(key) || !m_settings->contains(key))
        return;
    const QString aside = m_filePath + QLatin1Char('.') + fileNamePiece(key) + asideSuffix();
    QJsonObject kept;
    kept.insert(key, QJsonValue::fromVariant(plainValue(m_settings->value(key))));
    QSaveFile file(aside);
    if (file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(kept).toJson(QJsonDocument::Indented)) >= 0 && file.commit())
        qCWarning(lcDefaults) << key << "held a value of the wrong kind; kept it in" << aside;
    else
        qCWarning(lcDefaults) << key << "held a value of the wrong kind, which could not be kept aside";
}

void UserDefaults::registerDefaults(const QVariantMap& fallbacks)
{
    for (auto it = fallbacks.begin(); it != fallbacks.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool UserDefaults::synchronize()
{
    // Nothing to write and nobody wrote the file since: what it holds is what the store holds,
    // and reading two megabytes again would only cost time.
    if (!m_pending && m_settings->status() == QSettings::NoError && m_syncedStamp.inode != 0
        && m_syncedStamp == fileStampOf(m_filePath))
        return true;
    m_settings->sync();
    // A file found unreadable on the way was moved aside, and the store kept what it had: write
    // that back, or values set equal to what the store held would never reach the disk again.
    if (m_settings->status() == QSettings::NoError && !QFileInfo::exists(m_filePath) && !m_settings->allKeys().isEmpty()) {
        for (const QString& key : m_settings->allKeys())
            m_settings->setValue(key, m_settings->value(key));
        m_settings->sync();
    }
    m_pending = false;
    m_syncedStamp = fileStampOf(m_filePath);
    return m_settings->status() == QSettings::NoError;
}
