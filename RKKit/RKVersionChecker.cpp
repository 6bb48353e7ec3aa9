// SPDX-License-Identifier: GPL-3.0-or-later
#include "RKKit/RKVersionChecker.h"

#include "Platform/LoggingCategories.h"
#include "Platform/URLConnection.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

// showUpdatePanel writes this key: "Ignore" stores the offered version and "Remind Later" removes
// it, so an automatic check offers that version again.
const QString ignoredKey = QStringLiteral("RKVersionChecker");

// The numbers of a version text: the leading "1.2.3" after any spaces; none reads as {0}.
QList<long long> versionNumbers(const QString& text)
{
    // The leading run of dot-separated numbers ("  2.10.1-beta" gives 2, 10, 1); none gives 0.
    auto isDigit = [&text](qsizetype i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    qsizetype i = 0;
    // Skips leading spaces and the control characters from tab through carriage return (tab, line
    // feed, vertical tab, form feed, carriage return).
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    QList<long long> numbers;
    while (isDigit(i)) {
        const qsizetype start = i;
        while (isDigit(i))
            ++i;
        // Only the first 18 digits of a long run are read, so "1234567890123456789" reads as
        // 123456789012345678.
        numbers.append(QStringView(text).sliced(start, std::min<qsizetype>(i - start, 18)).toLongLong()); // 18 digits never overflow
        // A dot continues the version only when a digit follows it: "1.2." gives 1, 2 and "1..2"
        // gives 1.
        if (i < text.size() && text[i] == u'.' && isDigit(i + 1))
            ++i;
        else
            break;
    }
    if (numbers.isEmpty())
        numbers.append(0);
    return numbers;
}

} // namespace

RKVersionChecker& RKVersionChecker::sharedChecker()
{
    static RKVersionChecker* checker = new RKVersionChecker; // lives for the process, like the app
    return *checker;
}

std::optional<RKVersionChecker::Feed> RKVersionChecker::parseFeed(const QString& text)
{
    // Text without a bar splits into one field and is rejected; "2.0|A|B|C" keeps "2.0", "A" and
    // "B".
    const QStringList fields = text.split(u'|');
    if (fields.size() < 3)
        return std::nullopt;
    return Feed{fields[0], fields[1], fields[2]};
}

int RKVersionChecker::compareVersions(const QString& a, const QString& b)
{
    const QList<long long> x = versionNumbers(a), y = versionNumbers(b);
    // A missing trailing number counts as 0, so "1.2" equals "1.2.0" and "1.2.3" beats "1.2" at
    // the third step.
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const long long p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

RKVersionChecker::Decision RKVersionChecker::decide(const Feed& feed, const QString& localVersion, const QString& ignoredVersion, bool userInitiated)
{
    const QString& remote = feed.remoteVersion;
    // The ignored version blocks only automatic checks. With local 1.4, remote 1.5 and ignored
    // 1.5, an automatic check gives Nothing and a user check gives UpdatePanel; with local 1.5 and
    // remote 1.5, a user check gives NoUpdatePanel.
    if (compareVersions(remote, localVersion) > 0 && (compareVersions(remote, ignoredVersion) > 0 || userInitiated))
        return Decision::UpdatePanel;
    return userInitiated ? Decision::NoUpdatePanel : Decision::Nothing;
}

void RKVersionChecker::checkVersionUserInitiated(bool userInitiated)
{
    const QString address = m_versionURL;
    // Without an address no thread starts and checkFinished is never emitted.
    if (address.isEmpty())
        return;
    // What the thread needs is copied to it; it reports back to the main thread without waiting.
    const QString local = applicationVersion();
    const QString ignored = UserDefaults::standardUserDefaults().objectForKey(ignoredKey).toString();
    // The thread captures the singleton's pointer; sharedChecker never deletes that object, so the
    // pointer stays valid when the queued call runs.
    QThread* thread = QThread::create([this, address, local, ignored, userInitiated] {
        const std::optional<QString> text = stringWithContentsOfURL(URLWithString(address));
        const std::optional<Feed> feed = text ? parseFeed(*text) : std::nullopt;
        const Decision decision = feed ? decide(*feed, local, ignored, userInitiated) : Decision::Nothing;
        // Queued to this object's thread, so finishCheck and its panels run on the main thread,
        // not on the reading thread.
        QMetaObject::invokeMethod(this, [this, feed, decision] { finishCheck(feed, decision); }, Qt::QueuedConnection);
    });
    // A finished thread goes away; one still reading at exit is left to the process's end.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void RKVersionChecker::finishCheck(const std::optional<Feed>& feed, Decision decision)
{
    // A failed read and an unparsable feed both arrive here without a feed. Such a check is only
    // logged, even when the user asked for it, and checkFinished still reports Nothing.
    if (!feed)
        qCWarning(lcApplication).noquote() << "RKVersionChecker: Connection error.";
    else if (decision == Decision::UpdatePanel)
        showUpdatePanel(*feed);
    else if (decision == Decision::NoUpdatePanel)
        showNoUpdatePanel();
    Q_EMIT checkFinished(decision);
}

void RKVersionChecker::showUpdatePanel(const Feed& feed)
{
    QMessageBox panel;
    panel.setIcon(QMessageBox::Information);
    panel.setWindowTitle(applicationName());
    panel.setText(tr("Version %1 is available to download.").arg(feed.remoteVersion));
    // Filled in once; the result is shown as it stands.
    panel.setInformativeText(tr("You are using version %1 of %2. A newer release, version %3, is available.  It is highly recommended that you download the new version.")
                                 .arg(applicationVersion(), applicationName(), feed.remoteVersion));
    panel.setTextFormat(Qt::PlainText);
    QPushButton* download = panel.addButton(tr("Download..."), QMessageBox::AcceptRole);
    QPushButton* ignore = panel.addButton(tr("Ignore"), QMessageBox::DestructiveRole);
    QPushButton* later = panel.addButton(tr("Remind Later"), QMessageBox::RejectRole);
    panel.setDefaultButton(download);
    panel.setEscapeButton(later);
    // Blocks in a modal loop until a button is clicked; Escape counts as "Remind Later".
    panel.exec();

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // "Download" leaves the stored ignored version as it is, and an invalid address opens nothing.
    if (panel.clickedButton() == download) {
        const QUrl url = URLWithString(feed.downloadURL);
        if (url.isValid())
            QDesktopServices::openUrl(url);
    } else if (panel.clickedButton() == ignore) {
        defaults.setObjectForKey(feed.remoteVersion, ignoredKey);
    } else if (panel.clickedButton() == later) {
        defaults.setObjectForKey(QVariant(), ignoredKey);
    }
    // Runs after every choice, including Download, which changed nothing in the defaults.
    defaults.synchronize();
}

void RKVersionChecker::showNoUpdatePanel()
{
    QMessageBox panel;
    panel.setIcon(QMessageBox::Information);
    panel.setWindowTitle(applicationName());
    panel.setTextFormat(Qt::PlainText);
    panel.setText(tr("This is the most recent version."));
    panel.setInformativeText(tr("Excellent! You are using the most recent release of %1, version %2. There is currently no need to upgrade.")
                                 .arg(applicationName(), applicationVersion()));
    panel.addButton(tr("OK"), QMessageBox::AcceptRole);
    panel.exec();
}

QString RKVersionChecker::applicationName()
{
    return QGuiApplication::applicationDisplayName(); // the program's name where none is set
}

QString RKVersionChecker::applicationIdentifier()
{
    // The desktop file's name is the application's identity on the desktop.
    const QString identifier = QGuiApplication::desktopFileName();
    // Used when no desktop file name has been set.
    return identifier.isEmpty() ? QStringLiteral("org.corvale.Corvale") : identifier;
}

QString RKVersionChecker::applicationVersion()
{
    return QCoreApplication::applicationVersion();
}
