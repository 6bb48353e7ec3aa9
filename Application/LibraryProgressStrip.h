// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

class LibraryIndex;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// A strip under the browser while a long scan of the music folders runs: "Reading your music:
// 1,234 of 5,678 files", a progress bar and a button that stops the scan. A scan shorter than
// showAfterMs never shows it. A folder problem shows as one quiet line for a few seconds.
class LibraryProgressStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int showAfterMs = 700;
    static constexpr int problemShownMs = 8000;

    explicit LibraryProgressStrip(QWidget* parent = nullptr);
    void setIndex(LibraryIndex* index);

    QLabel* label() const { return m_label; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

    // "Reading your music: 1,234 of 5,678 files", the numbers in the user's locale.
    static QString progressText(int done, int total);

private:
    void scanStarted();
    void scanProgress(int done, int total);
    void scanFinished();
    void folderProblem(const QString& text);

    QPointer<LibraryIndex> m_index;
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QTimer* m_showTimer;
    QTimer* m_hideTimer;
    int m_total = 0;
};
