// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MprisPlayerProcess.h"

#include <QProcess>

MprisPlayerProcess::MprisPlayerProcess(const QStringList& arguments)
    : m_process(std::make_unique<QProcess>())
{
    // The player's stderr goes straight to this process's stderr, leaving stdout for the line
    // protocol alone.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(TEST_MPRIS_PLAYER), arguments);
    QByteArray line;
    // Ready only if the player starts within 5 s and its first line is exactly "ready"; otherwise
    // m_ready stays false.
    m_ready = m_process->waitForStarted(5000) && waitForLine(&line) && line == "ready";
}

MprisPlayerProcess::~MprisPlayerProcess()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill(); // a hung player answers nothing, so no polite "quit"
    m_process->waitForFinished(2000);
}

bool MprisPlayerProcess::send(const QString& command)
{
    m_process->write(command.toUtf8() + '\n');
    QByteArray line;
    return waitForLine(&line) && line == "ok";
}

bool MprisPlayerProcess::waitForLine(QByteArray* line)
{
    // Loops because a read may deliver only part of a line; it gives up when the process has
    // exited or a single 5 s wait ends without data.
    while (!m_process->canReadLine()) {
        if (m_process->state() == QProcess::NotRunning || !m_process->waitForReadyRead(5000))
            return false;
    }
    *line = m_process->readLine().trimmed();
    return true;
}

std::optional<QString> MprisPlayerProcess::ask(const QString& command)
{
    m_process->write(command.toUtf8() + '\n');
    QByteArray line;
    // Accepts "ok" alone or "ok " followed by text: mid(3) turns "ok" into an empty string and "ok
    // Paused" into "Paused".
    if (!waitForLine(&line) || !(line == "ok" || line.startsWith("ok ")))
        return std::nullopt;
    return QString::fromUtf8(line.mid(3));
}

QStringList MprisPlayerProcess::openedUris()
{
    const std::optional<QString> answer = ask(QStringLiteral("opened"));
    // An empty answer gives an empty list, not a list holding one empty string.
    return answer && !answer->isEmpty() ? answer->split(QStringLiteral(" | ")) : QStringList();
}

bool MprisPlayerProcess::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}
