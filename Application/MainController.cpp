// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/MainController.h"

#include "Application/Browser/BrowserView.h"
#include "Application/Browser/MetaTableView.h"
#include "Application/MainNode.h"
#include "Application/PlayController.h"
#include "Application/ServiceAddress.h"
#include "Platform/LoggingCategories.h"
#include "Platform/URLConnection.h"
#include "RKKit/RKVersionChecker.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QToolTip>
#include <QStringDecoder>

#include <cctype>
#include <exception>

// The play controller gets two callbacks over the browser. One returns the selected node of a
// column, or null when that column has no table. The other adds and selects a lookup for a name.
MainController::MainController(BrowserView* browser, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_browserView(browser)
    , m_window(window)
    , m_playController(new PlayController(
          [browser](int column) {
              const MetaTableView* table = browser->tableAtIndex(column);
              return table ? table->selectedNode() : nullptr;
          },
          [browser](const QString& name) { browser->addLookup(name, true); }, this))
{
}

void MainController::awakeFromNib()
{
    RKVersionChecker& checker = RKVersionChecker::sharedChecker();
    // The version feed's address is set before the check, which runs as not user-initiated.
    checker.setVersionURL(serviceURL() + QStringLiteral("/version.txt"));
    checker.checkVersionUserInitiated(false);
}

QString MainController::refusalReason(const QString& name)
{
    // `size()` counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as
    // two toward the limit.
    if (name.size() > maximumNameLength)
        return tr("An artist's name can be at most %1 characters long.").arg(maximumNameLength);
    // The Other_Control category covers line feeds, carriage returns and tabs.
    if (std::any_of(name.begin(), name.end(), [](QChar ch) { return ch.category() == QChar::Other_Control; }))
        return tr("An artist's name cannot hold line breaks, tabs or other control characters.");
    return {};
}

QString MainController::addLookup(const QString& typed)
{
    // Cleaning comes first: surrounding spaces don't count toward the length, and a name of only
    // spaces is treated as empty.
    const QString name = MainNode::cleanedName(typed);
    if (name.isEmpty())
        return tr("Type an artist's name.");
    const QString reason = refusalReason(name);
    if (!reason.isEmpty()) {
        // Only the length is logged, not the refused name itself.
        qCWarning(lcApplication).noquote() << "refused an artist name of" << name.size()
                                           << "characters: longer than" << maximumNameLength << "or holding control characters";
        return reason;
    }
    m_browserView->addLookup(name, true);
    return {};
}

void MainController::addArtist(QLineEdit* sender)
{
    const QString text = sender->text();
    // Only an empty field does nothing. A field of spaces goes on and is refused with "Type an
    // artist's name."
    if (text.isEmpty())
        return;
    const QString reason = addLookup(text);
    if (reason.isEmpty()) {
        // A success clears any tooltip an earlier refusal left on the field.
        sender->setToolTip(QString());
        sender->clear();
        return;
    }
    // The name stays for the user to mend, and the field says why it was not taken.
    sender->setToolTip(reason);
    sender->setAccessibleDescription(reason);
    // The reason pops up at the field's bottom-left corner, just below it.
    QToolTip::showText(sender->mapToGlobal(QPoint(0, sender->height())), reason, sender);
    Q_EMIT nameRefused(reason);
}

void MainController::checkVersion()
{
    RKVersionChecker::sharedChecker().checkVersionUserInitiated(true);
}

void MainController::restoreMainWindow()
{
    m_window->show();
    // Clears only the minimized flag, keeping maximized or full-screen, and marks the window
    // active.
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->raise();
    m_window->activateWindow();
}

void MainController::commandN(int row)
{
    restoreMainWindow();
    m_browserView->selectRowInColumn(row, 0);
}

QString MainController::feedbackURLString()
{
    // The subject's spaces are written as %20 so the mailto URL stays well formed.
    return QStringLiteral("mailto:") + feedbackAddress()
        + QStringLiteral("?subject=%1%20%2%20Feedback").arg(RKVersionChecker::applicationName(), RKVersionChecker::applicationVersion());
}

void MainController::sendFeedbackEmail()
{
    const QUrl url(feedbackURLString());
    // An address that doesn't parse opens nothing.
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void MainController::chatWithDeveloper()
{
    const QUrl url(QStringLiteral("aim:goim?screenname=") + chatScreenName());
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void MainController::handleURLEvent(const QString& link)
{
    // Catches everything so that no exception leaves the link handling; each one is logged and the
    // link is dropped.
    try {
        handleURLString(link);
    } catch (const std::exception& exception) {
        qCWarning(lcApplication).noquote() << QStringLiteral("handleURLEvent exception: %1").arg(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        qCWarning(lcApplication).noquote() << QStringLiteral("handleURLEvent exception: unknown exception");
    }
}

void MainController::handleURLString(const QString& link)
{
    static const QString prefix = QStringLiteral("corvale:");
    // Text without the prefix is used undecoded. Either way `addLookup` cleans and checks the
    // name, and a refusal reason is discarded here.
    const QString name = link.startsWith(prefix) ? cleansedURL(link.mid(prefix.size())) : link;
    addLookup(name);
}

QString MainController::cleansedURL(const QString& text)
{
    qsizetype from = 0, to = text.size();
    // Example: "//Sigur+R%C3%B3s/" trims to "Sigur+R%C3%B3s". Text of only slashes leaves `from ==
    // to` and an empty name.
    while (from < to && text[from] == u'/')
        ++from;
    while (to > from && text[to - 1] == u'/')
        --to;
    QString spaced = text.mid(from, to - from);
    // The plus is replaced before escapes are decoded, so "%2B" still yields a literal "+". Here
    // the text becomes "Sigur R%C3%B3s".
    spaced.replace(u'+', u' ');

    // Percent escapes become bytes; everything else keeps its own UTF-8.
    const QByteArray utf8 = spaced.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // `i + 2 < size` makes sure both digits exist, so a trailing "%4" or "%" is copied as
        // written.
        if (utf8[i] == '%' && i + 2 < utf8.size() && hex(utf8[i + 1]) && hex(utf8[i + 2])) {
            // Two hex digits give 0..255, kept as one byte. In the example, C3 and B3 become bytes
            // that decode to "ó".
            bytes.append(char(QByteArray(utf8.constData() + i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            bytes.append(utf8[i]);
        }
    }
    return decodedLeniently(bytes);
}

QString MainController::decodedLeniently(const QByteArray& bytes)
{
    // Every well-formed UTF-8 sequence is its character; a byte that starts none is read as
    // Latin-1, as browsers read such links ("Bj%F6rk" is "Björk").
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4. A continuation or invalid lead byte gives 0. For example, 0xC3 >> 5 is 6,
        // so its length is 2.
        const qsizetype length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // The sequence must fit in the remaining bytes. A fresh stateless decoder per sequence
        // keeps an error from affecting the next character.
        if (length > 1 && i + length <= bytes.size()) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString character = decoder.decode(QByteArrayView(bytes).sliced(i, length));
            if (!decoder.hasError()) {
                text += character;
                i += length;
                continue;
            }
        }
        // Fallback: the byte becomes its Latin-1 character. In "Bj\xF6rk", 0xF6 claims 4 bytes but
        // only 3 remain, so it becomes "ö".
        text += QChar(char16_t(lead));
        ++i;
    }
    return text;
}
