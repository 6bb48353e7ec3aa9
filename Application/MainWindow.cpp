// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/MainWindow.h"

#include "Application/AdView.h"
#include "Application/Browser/BrowserView.h"
#include "Application/Browser/CVBrowserView.h"
#include "Application/Browser/MetaTableView.h"
#include "Application/CorrelationNode.h"
#include "Application/HistoryNode.h"
#include "Application/LibraryMarks.h"
#include "Application/LibraryProgressStrip.h"
#include "Application/MainController.h"
#include "Application/MusicFoldersDialog.h"
#include "Application/Node.h"
#include "Application/PlayController.h"
#include "Library/LibraryIndex.h"
#include "Platform/UserDefaults.h"
#include "RKKit/RKExtensions/NSUserDefaultsExtensions.h"
#include "RKKit/RKImages.h"
#include "RKKit/RKMetalBox.h"
#include "RKKit/RKSplitView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The node table a widget under the pointer belongs to (its rows' viewport, or itself).
MetaTableView* nodeTableOf(QWidget* widget)
{
    if (auto* table = qobject_cast<MetaTableView*>(widget))
        return table;
    if (widget && widget->parentWidget()) {
        auto* table = qobject_cast<MetaTableView*>(widget->parentWidget());
        if (table && table->viewport() == widget)
            return table;
    }
    return nullptr;
}

} // namespace

namespace {
const QString frameKey = QStringLiteral("MainWindowFrame");
// What the window adds around the three columns' rows: its margins, the boxes' frames, the
// dividers and each column's scroll bar.
constexpr int columnChrome = 90;
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_browser(new CVBrowserView)
    , m_artistField(new QLineEdit)
    , m_banner(new AdView)
    , m_split(new RKSplitView)
    , m_controller(new MainController(m_browser, this, this))
    , m_libraryStrip(new LibraryProgressStrip)
{
    setWindowTitle(QStringLiteral("Corvale"));
    // Drawn by the kit, as every other picture; a QIcon made from the file would load the SVG
    // icon plugin for it alone.
    setWindowIcon(RKImages::icon(RKImages::imageWithSVGFile(QStringLiteral(":/icons/org.corvale.Corvale.svg"))));
    // Wide enough for three columns that show the nothing-found row whole, in every language.
    const int fitting = 3 * int(std::ceil(NothingFoundNode::fittingWidth())) + columnChrome;
    resize(std::max(760, fitting), 560);

    m_artistField->setPlaceholderText(tr("Artist name — press Return to find similar artists"));
    m_artistField->setAccessibleName(tr("Artist"));
    m_artistField->setClearButtonEnabled(true);
    connect(m_artistField, &QLineEdit::returnPressed, this, [this] { m_controller->addArtist(m_artistField); });
    // The banner follows the artist the browser shows.
    connect(m_browser, &BrowserView::artistShown, m_banner, &AdView::setKeywords);

    // Top pane: the field above the banner; bottom pane: the browser. Both framed.
    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(m_artistField);
    headerLayout->addWidget(m_banner, 1);
    auto* top = new RKMetalBox;
    top->setContentView(header);
    auto* bottom = new RKMetalBox;
    bottom->setContentView(m_browser);
    m_split->setPanes(top, bottom);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_split);
    layout->addWidget(m_libraryStrip);
    setCentralWidget(central);

    buildMenus();
    restoreFrame();
    m_artistField->setFocus(Qt::OtherFocusReason);

    // Motion without a button reaches the application's filters even over widgets that do not
    // track the pointer, so the window sees every move over any of its parts.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
}

void MainWindow::buildMenus()
{
    const auto add = [this](QMenu* menu, const QString& text, const QKeySequence& keys, auto slot) {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, m_controller, slot);
        return action;
    };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* find = file->addAction(tr("&New Lookup…"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(find, &QAction::triggered, this, [this] {
        m_artistField->setFocus(Qt::ShortcutFocusReason);
        m_artistField->selectAll();
    });
    QAction* folders = file->addAction(tr("&Music Folders…"));
    connect(folders, &QAction::triggered, this, &MainWindow::showMusicFolders);
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);

    QMenu* view = menuBar()->addMenu(tr("&View"));
    m_hideKnown = view->addAction(tr("Hide Artists I Know"));
    m_hideKnown->setCheckable(true);
    m_hideKnown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    m_hideKnown->setChecked(LibraryMarks::hidesKnownArtists());
    connect(m_hideKnown, &QAction::toggled, this, &MainWindow::setHidesKnownArtists);

    QMenu* go = menuBar()->addMenu(tr("&Go"));
    add(go, tr("Current iTunes Artist"), QKeySequence(Qt::CTRL | Qt::Key_1), &MainController::command1);
    add(go, tr("Brondel's Picks"), QKeySequence(Qt::CTRL | Qt::Key_2), &MainController::command2);
    add(go, tr("Your Recommendations"), QKeySequence(Qt::CTRL | Qt::Key_3), &MainController::command3);
    buildPlayActions(go);

    QMenu* window = menuBar()->addMenu(tr("&Window"));
    add(window, tr("&Main Window"), QKeySequence(Qt::CTRL | Qt::Key_0), &MainController::restoreMainWindow);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    add(help, tr("Check for &Updates…"), QKeySequence(), &MainController::checkVersion);
    add(help, tr("Send &Feedback…"), QKeySequence(), &MainController::sendFeedbackEmail);
    add(help, tr("&Chat with the Developer…"), QKeySequence(), &MainController::chatWithDeveloper);
}

namespace {

// An action that cannot run is disabled and says why in its tooltip.
void enableWithReason(QAction* action, const QString& why)
{
    action->setEnabled(why.isEmpty());
    action->setToolTip(why.isEmpty() ? action->text() : why);
}

} // namespace

void MainWindow::buildPlayActions(QMenu* go)
{
    PlayController* play = m_controller->playController();
    go->addSeparator();
    m_playArtist = go->addAction(tr("Play"));
    m_playArtist->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(m_playArtist, &QAction::triggered, this, [this, play] {
        if (const auto row = play->selectedArtistRow())
            play->playArtist(PlayController::artistOfRow(row.get()));
    });
    m_playSimilar = go->addAction(tr("Play Similar from My Library"));
    m_playSimilar->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(m_playSimilar, &QAction::triggered, this, [this, play] {
        if (const auto entry = play->selectedEntry())
            play->playSimilar(entry.get());
    });
    go->setToolTipsVisible(true);
    connect(go, &QMenu::aboutToShow, this, &MainWindow::updatePlayActions);

    // The state follows the selection, the rows that arrive and the library.
    for (int column = 0; column < BrowserView::numberOfColumns; ++column) {
        MetaTableView* table = m_browser->tableAtIndex(column);
        table->setDelegate(this);
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::updatePlayActions);
    }
    // The library's changes come through setLibraryIndex, which has the columns re-read.
    connect(m_browser, &BrowserView::tablesUpdated, this, &MainWindow::updatePlayActions);

    // A similar-artist row of an artist in the library offers "Play <name>" to screen readers.
    m_browser->setRowActions(
        [play](const Node& node) {
            const QString artist = PlayController::artistOfRow(&node);
            return !artist.isEmpty() && play->whyNotPlayArtist(artist).isEmpty() ? QStringList{tr("Play %1").arg(artist)} : QStringList();
        },
        [play](const std::shared_ptr<Node>& node, const QString& name) {
            const QString artist = PlayController::artistOfRow(node.get());
            if (!artist.isEmpty() && name == tr("Play %1").arg(artist))
                play->playArtist(artist);
        });
    updatePlayActions();
}

void MainWindow::updatePlayActions()
{
    PlayController* play = m_controller->playController();
    const auto row = play->selectedArtistRow();
    const QString artist = PlayController::artistOfRow(row.get());
    const QString whyNotArtist = play->whyNotPlayArtist(artist);
    m_playArtist->setText(artist.isEmpty() ? tr("Play") : tr("Play %1").arg(artist));
    enableWithReason(m_playArtist, whyNotArtist);
    const auto entry = play->selectedEntry();
    const QString whyNotSimilar = play->whyNotPlaySimilar(entry.get());
    enableWithReason(m_playSimilar, whyNotSimilar);
}

void MainWindow::updatePlayedLines()
{
    // The rows under every entry of the first column: the lookups, the player's artist and
    // the recommendations.
    const std::shared_ptr<Node> root = m_browser->rootNode();
    if (!root)
        return;
    for (const auto& entry : root->nodes()) {
        if (auto* container = dynamic_cast<CorrelationContainerNode*>(entry.get()))
            container->updatePlayedLines();
    }
}

QMenu* MainWindow::menuForEvent(QContextMenuEvent* event)
{
    // The table asking is the one under the pointer.
    MetaTableView* table = nodeTableOf(QApplication::widgetAt(event->globalPos()));
    if (!table)
        return nullptr;
    const int row = table->indexAt(table->viewport()->mapFromGlobal(event->globalPos())).row();
    const std::shared_ptr<Node> node = table->nodeAtRow(row);
    PlayController* play = m_controller->playController();
    const QString artist = PlayController::artistOfRow(node.get());
    const bool mixable = PlayController::isMixableEntry(node.get());
    if (artist.isEmpty() && !mixable)
        return nullptr;
    if (!m_rowMenu) {
        m_rowMenu = new QMenu(this);
        m_rowMenu->setToolTipsVisible(true);
    }
    m_rowMenu->clear();
    QAction* action = nullptr;
    QString why;
    if (!artist.isEmpty()) {
        action = m_rowMenu->addAction(tr("Play %1").arg(artist));
        why = play->whyNotPlayArtist(artist);
        connect(action, &QAction::triggered, play, [play, artist] { play->playArtist(artist); });
    } else {
        action = m_rowMenu->addAction(tr("Play Similar from My Library"));
        why = play->whyNotPlaySimilar(node.get());
        std::weak_ptr<Node> weak = node;
        connect(action, &QAction::triggered, play, [play, weak] {
            if (const auto entry = weak.lock())
                play->playSimilar(entry.get());
        });
    }
    enableWithReason(action, why);
    return m_rowMenu;
}

void MainWindow::setLibraryIndex(LibraryIndex* index)
{
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = index;
    m_libraryStrip->setIndex(index);
    if (!index)
        return;
    // New marks, and with hiding on other rows: the columns re-read their rows and repaint.
    // Plays recorded change the "Played" lines first.
    connect(index, &LibraryIndex::changed, this, [this] {
        updatePlayedLines();
        HistoryNode::instance()->updateSummary();
        m_browser->updateTables();
        for (QWidget* child : m_browser->findChildren<QWidget*>())
            child->update();
    });
}

void MainWindow::setHidesKnownArtists(bool hide)
{
    if (m_hideKnown->isChecked() != hide) {
        m_hideKnown->setChecked(hide); // comes back here through toggled
        return;
    }
    if (LibraryMarks::hidesKnownArtists() == hide)
        return;
    LibraryMarks::setHidesKnownArtists(hide);
    HistoryNode::instance()->updateSummary();
    m_browser->updateTables();
}

void MainWindow::showMusicFolders()
{
    MusicFoldersDialog dialog(LibraryMarks::musicFolders(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    LibraryMarks::setMusicFolders(dialog.folders());
    if (m_library)
        m_library->setFolders(dialog.folders());
}

void MainWindow::setBannerShown(bool shown)
{
    m_banner->setVisible(shown);
    QWidget* top = m_split->widget(0);
    if (shown) {
        top->setMaximumHeight(QWIDGETSIZE_MAX);
        m_split->setTopPaneHeight(int(UserDefaults::standardUserDefaults().floatForKey(m_split->defaultsKey())));
    } else {
        // The splitter leaves a capped pane's room empty unless it is given to the other.
        const int fieldOnly = top->minimumSizeHint().height();
        top->setMaximumHeight(fieldOnly);
        m_split->setTopPaneHeight(fieldOnly);
    }
}

void MainWindow::restoreFrame()
{
    const QRectF frame = UserDefaultsExtensions::rectForKey(UserDefaults::standardUserDefaults(), frameKey);
    if (frame.width() < 200 || frame.height() < 150)
        return;
    resize(frame.size().toSize());
    // Only to a place on a screen that is still there.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(frame.toRect())) {
            move(frame.topLeft().toPoint());
            return;
        }
    }
}

void MainWindow::saveFrame() const
{
    UserDefaultsExtensions::setRectForKey(UserDefaults::standardUserDefaults(), QRectF(pos(), size()), frameKey);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    saveFrame();
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        auto* motion = static_cast<QMouseEvent*>(event);
        // A move passed on from a widget to its parents comes by again: dispatch it once.
        const bool seen = motion->timestamp() == m_lastMotionTime && motion->globalPosition() == m_lastMotionPosition;
        if (motion->buttons() == Qt::NoButton && widget->window() == this && !seen) {
            m_lastMotionTime = motion->timestamp();
            m_lastMotionPosition = motion->globalPosition();
            sendPointerMotion(motion);
        }
    } else if (event->type() == QEvent::Leave && watched == this) {
        sendPointerMotion(nullptr);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::sendPointerMotion(const QMouseEvent* event)
{
    QWidget* view = nullptr;
    if (event) {
        const QPoint inWindow = mapFromGlobal(event->globalPosition().toPoint());
        view = childAt(inWindow);
    }
    MetaTableView* table = nodeTableOf(view);
    QWidget* current = m_currentView;
    if (view != current) {
        if (MetaTableView* old = nodeTableOf(current))
            old->mouseExited(event);
        if (table)
            table->mouseEntered(event);
        m_currentView = view;
    }
    if (table)
        table->mouseMoved(event);
}
