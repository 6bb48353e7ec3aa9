// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>

class AdView;
class CVBrowserView;
class LibraryIndex;
class LibraryProgressStrip;
class QAction;
class MainController;
class QAction;
class QContextMenuEvent;
class QLineEdit;
class QMenu;
class QMouseEvent;
class RKSplitView;

// The one window of Corvale. At the top, in a framed pane, the artist field and the banner; below
// a divider the user can drag, the column browser. Menus carry the controller's commands. The
// window's size and place are kept in the defaults store. It follows the pointer for the
// browser's tables: every motion without a button goes to the table under it (exit from the
// table left first, then entry and motion).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    CVBrowserView* browserView() const { return m_browser; }
    MainController* controller() const { return m_controller; }
    QLineEdit* artistField() const { return m_artistField; }
    AdView* banner() const { return m_banner; }
    RKSplitView* splitView() const { return m_split; }

    // Hands one pointer motion (no button pressed) to the node tables.
    void sendPointerMotion(const QMouseEvent* event);
    // Stores the window's size and place.
    void saveFrame() const;
    // "Play <name>" (Ctrl+P) on the selected similar artist and "Play Similar from My Library"
    // (Ctrl+Shift+P) on the selected entry: enabled when the library has something to play,
    // else disabled with a tooltip that says why.
    QAction* playArtistAction() const { return m_playArtist; }
    QAction* playSimilarAction() const { return m_playSimilar; }
    void updatePlayActions();
    // "Played 12 times" on the similar-artist rows, after the library changed; the caller has
    // the columns re-read their rows.
    void updatePlayedLines();
    // The columns' context menu (the tables ask their delegate, the window): the play actions
    // for the row under the pointer; none over any other row.
    Q_INVOKABLE QMenu* menuForEvent(QContextMenuEvent* event);
    // The index of the user's music whose marks the rows show and whose scans the progress
    // strip follows; none by default (nothing is marked).
    void setLibraryIndex(LibraryIndex* index);
    LibraryProgressStrip* libraryProgressStrip() const { return m_libraryStrip; }
    // View > "Hide Artists I Know" (Ctrl+H), stored under "HideKnownArtists".
    QAction* hideKnownArtistsAction() const { return m_hideKnown; }
    void setHidesKnownArtists(bool hide);
    // File > "Music Folders…": the dialog, then the folders stored and scanned.
    void showMusicFolders();

    // Shows or removes the banner strip ("ShowBanner"); without it the top pane holds only the
    // artist field and the browser takes the rest.
    void setBannerShown(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildPlayActions(QMenu* go);
    void restoreFrame();

    CVBrowserView* m_browser;
    QLineEdit* m_artistField;
    AdView* m_banner;
    RKSplitView* m_split;
    MainController* m_controller;
    QAction* m_playArtist = nullptr;
    QAction* m_playSimilar = nullptr;
    QMenu* m_rowMenu = nullptr;
    LibraryProgressStrip* m_libraryStrip;
    QAction* m_hideKnown = nullptr;
    QPointer<LibraryIndex> m_library;
    QPointer<QWidget> m_currentView;
    quint64 m_lastMotionTime = 0;
    QPointF m_lastMotionPosition;
};
