// SPDX-License-Identifier: GPL-3.0-or-later
#include "RKKit/RKApplication.h"

#include "Platform/LoggingCategories.h"
#include "RKKit/RKStyle.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QSvgRenderer>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <exception>
#include <future>
#include <optional>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The first text a process lays out reads the font configuration, opens the font files and
// pages in the shaping and rasterising code, and the first picture pages in the SVG code:
// milliseconds the window would otherwise spend before its first frame. One worker thread does
// each once while the main thread connects to the display and builds the window: it reads the
// font configuration at once, then, given the application's font, draws a line of text and a
// picture into a scratch image. Qt's font database is shared and locked, and text and pictures
// may be drawn into images in any thread, so the window's own first text finds most of it ready.
class WarmUp {
public:
    void begin()
    {
        if (!m_worker.joinable() && !m_finished)
            m_worker = std::thread([this] { run(); });
    }
    // Once per process: the font to warm up with; none ends a worker after the configuration
    // and starts none.
    void applicationReady(std::optional<QFont> font)
    {
        if (m_given || m_finished)
            return;
        if (font)
            begin();
        else if (!m_worker.joinable())
            return;
        m_given = true;
        m_font.set_value(std::move(font));
    }
    void finish()
    {
        applicationReady(std::nullopt);
        m_finished = true;
        if (!m_worker.joinable())
            return;
        m_worker.join();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
    ~WarmUp() { finish(); }

private:
    void run()
    {
        FcInit();
        const std::optional<QFont> font = m_fontReady.get();
        if (!font)
            return;
        QFontDatabase::families();
        QImage scratch(64, 16, QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const bool bold : {false, true}) {
            QFont face = *font;
            face.setBold(bold);
            painter.setFont(face);
            painter.drawText(QPointF(0, 12), QStringLiteral("Corvale \u2014 Bj\u00f6rk, 1234 ffi"));
        }
        for (const QString& name : QDir(QStringLiteral(":/images")).entryList(QDir::Files)) {
            if (name.endsWith(QLatin1String(".svg"))) {
                QSvgRenderer(QStringLiteral(":/images/") + name).render(&painter, QRectF(0, 0, 16, 16));
                break;
            }
        }
        painter.end();
        // Once this thread has ended, the main thread joins it and hands back the pages of what
        // it allocated for itself (its font caches go only as it ends).
        QMetaObject::invokeMethod(qApp, [this] { finish(); }, Qt::QueuedConnection);
    }

    std::promise<std::optional<QFont>> m_font;
    std::future<std::optional<QFont>> m_fontReady = m_font.get_future();
    bool m_given = false;
    bool m_finished = false;
    std::thread m_worker;
};
WarmUp warmUp;

} // namespace

void RKApplication::beginLoadingFontConfiguration()
{
    warmUp.begin();
}

RKApplication::RKApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The style chosen for the platform (or by -style), with the kit's own standard icons.
    setStyle(new RKStyle(style()->name()));
    // Without a screen to draw on (platform "minimal") nothing needs the fonts early.
    if (QGuiApplication::platformName() != QLatin1String("minimal"))
        warmUp.applicationReady(font());
    else
        warmUp.finish();
}

RKApplication::~RKApplication()
{
    warmUp.finish();
}

bool RKApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& exception) {
        qCWarning(lcApplication).noquote() << QString::fromLocal8Bit(exception.what());
    } catch (...) {
        qCWarning(lcApplication).noquote() << QStringLiteral("unknown exception");
    }
    Debugger();
    return false;
}

void RKApplication::installTranslations(const QLocale& locale)
{
    static QTranslator* qt = nullptr;
    static QTranslator* own = nullptr;
    for (QTranslator** translator : {&qt, &own}) {
        if (*translator) {
            QCoreApplication::removeTranslator(*translator);
            delete *translator;
            *translator = nullptr;
        }
    }
    auto* qtTranslator = new QTranslator;
    if (qtTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTranslator);
        qt = qtTranslator;
    } else {
        delete qtTranslator;
    }
    auto* ownTranslator = new QTranslator;
    if (ownTranslator->load(locale, QStringLiteral("corvale"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(ownTranslator);
        own = ownTranslator;
    } else {
        delete ownTranslator;
    }
}

void RKApplication::Debugger()
{
    // A tracer (a debugger) shows as a non-zero TracerPid of the process.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:")) {
            if (line.mid(10).trimmed().toLongLong() != 0)
                std::raise(SIGTRAP);
            return;
        }
    }
}
