// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/NotificationCenter.h"
#include "Platform/TerminationSignals.h"
#include "Platform/UserDefaults.h"
#include "RKKit/RKExtensions/Events.h"

#include "support/ChildRoles.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

struct Listener {
    QStringList heard;
    int ticks = 0;
    void onNotification(const Notification& n) { heard.append(n.name); }
    void tick() { ++ticks; }
};

struct WidgetLikeListener : QObject {
    int heard = 0;
    void onNotification() { ++heard; }
};

const QString Ping = QStringLiteral("PingNotification");

} // namespace

// Two listeners on Ping: `any` has no sender filter, and `filtered` only takes posts whose sender
// is `&senderA`. The addresses of two local ints serve as two distinct sender identities.
TEST(Events, DeliversByNameAndSenderFilter)
{
    auto any = std::make_shared<Listener>();
    auto filtered = std::make_shared<Listener>();
    int senderA = 0, senderB = 0;
    Events::listenForNotificationSelector(any, Ping, &Listener::onNotification);
    Events::listenForNotificationSelectorObject(filtered, Ping, &Listener::onNotification, &senderA);

    // Three posts go out: A with Ping, B with Ping, and A with another name. So `any` hears two,
    // `filtered` hears one, and the other name reaches nobody.
    Events::postNotificationAboutSelf(&senderA, Ping);
    Events::postNotificationAboutSelf(&senderB, Ping);
    Events::postNotificationAboutSelf(&senderA, QStringLiteral("OtherNotification"));

    EXPECT_EQ(any->heard, (QStringList{Ping, Ping}));
    EXPECT_EQ(filtered->heard, QStringList{Ping});

    // After both stop listening, a further post must leave `any` at two entries.
    Events::stopListening(any.get());
    Events::stopListening(filtered.get());
    Events::postNotificationAboutSelf(&senderA, Ping);
    EXPECT_EQ(any->heard.size(), 2);
    // The count is taken on the shared default center. Zero means every registration this test
    // made is gone, which holds only if earlier tests also left none behind.
    EXPECT_EQ(NotificationCenter::defaultCenter().registrationCount(), 0u);
}

TEST(Events, ADestroyedReceiverIsNeverCalled)
{
    // `node` is handed over as a shared_ptr, `widget` by raw pointer. Both kinds must stop being
    // called once their object is freed.
    auto node = std::make_shared<Listener>();
    Events::listenForNotificationSelector(node, Ping, &Listener::onNotification);
    auto* widget = new WidgetLikeListener;
    Events::listenForNotificationSelector(widget, Ping, &WidgetLikeListener::onNotification);
    // A null sender still reaches listeners that have no sender filter.
    Events::postNotificationAboutSelf(nullptr, Ping);
    EXPECT_EQ(widget->heard, 1);

    // Dropping the only shared_ptr and deleting the QObject kill both receivers without any
    // stopListening call. So the zero count below shows the center dropping dead registrations on
    // its own.
    node.reset();
    delete widget;
    Events::postNotificationAboutSelf(nullptr, Ping); // would crash under ASan if either were called
    EXPECT_EQ(NotificationCenter::defaultCenter().registrationCount(), 0u) << "dead registrations are dropped";
}

TEST(Events, AReceiverRemovedDuringAPostIsSkipped)
{
    auto first = std::make_shared<Listener>();
    auto second = std::make_shared<Listener>();
    // `first` is registered before `second`, and its handler removes `second` in the middle of the
    // post. The expected empty list shows a receiver removed mid-post is skipped rather than
    // called. The second argument always returns true here.
    NotificationCenter::defaultCenter().addObserver(first.get(), [] { return true; }, Ping, nullptr,
                                                    [&](const Notification&) { Events::stopListening(second.get()); });
    Events::listenForNotificationSelector(second, Ping, &Listener::onNotification);
    Events::postNotificationAboutSelf(nullptr, Ping);
    EXPECT_TRUE(second->heard.isEmpty());
    // `first` was added through addObserver directly, yet stopListening removes it too, leaving
    // the center empty for later tests.
    Events::stopListening(first.get());
}

TEST(Events, PostLaterArrivesOnALaterPassOfTheEventLoop)
{
    auto listener = std::make_shared<Listener>();
    // The sender is a shared_ptr because the later post takes it that way. Its address is also the
    // sender filter of the listener.
    auto self = std::make_shared<int>(0);
    Events::listenForNotificationSelectorObject(listener, Ping, &Listener::onNotification, self.get());
    Events::postNotificationAboutSelfLater(self, Ping);
    // A later post delivers nothing within the call itself; it needs the event loop, which
    // waitUntil turns.
    EXPECT_TRUE(listener->heard.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !listener->heard.isEmpty(); }));

    // Same set-up, but the sender is released before the event loop runs. Its queued post must
    // then deliver nothing, so the count stays at the one delivery from the first half.
    auto gone = std::make_shared<int>(0);
    Events::listenForNotificationSelectorObject(listener, Ping, &Listener::onNotification, gone.get());
    Events::postNotificationAboutSelfLater(gone, Ping);
    gone.reset();
    spinEventLoop(50);
    EXPECT_EQ(listener->heard.size(), 1) << "a sender that died before the post posts nothing";
    Events::stopListening(listener.get());
}

TEST(Events, RepeatingTimerTicksUntilItsReceiverDies)
{
    auto listener = std::make_shared<Listener>();
    // A QPointer turns null when the timer object is deleted. That is how the end of the test sees
    // the timer go away.
    QPointer<QTimer> timer = Events::repeatingTimerWithTimeIntervalSelector(listener, 0.02, &Listener::tick);
    ASSERT_TRUE(waitUntil([&] { return listener->ticks >= 3; }));
    ASSERT_TRUE(timer);
    // The listener dies while the timer runs; the timer must then be deleted, not just stop
    // calling.
    listener.reset();
    ASSERT_TRUE(waitUntil([&] { return timer.isNull(); })) << "the timer goes away with its receiver";
}

TEST(Events, QuittingPostsTheTerminateNotificationOnce)
{
    auto listener = std::make_shared<Listener>();
    Events::listenForNotificationSelector(listener, ApplicationWillTerminateNotification, &Listener::onNotification);
    // The notification is tied to quitting. The zero-delay single shot queues the quit so that
    // exec() starts and returns at once, and the list must hold exactly one entry.
    postApplicationWillTerminateOnQuit();
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_EQ(listener->heard, QStringList{ApplicationWillTerminateNotification});
}

// The child of the signal test below: it saves when it quits, and quits on SIGTERM.
const ChildRole signalledChild("signalled", [](const QString&) {
    // Runs in a separate process started by the test below. Both hooks are installed before
    // exec(), so SIGTERM can turn into a normal quit that posts the terminate notification.
    postApplicationWillTerminateOnQuit();
    quitOnTerminationSignals();
    // The handler writes "saved" under "State"; the parent reads it back from the defaults file
    // afterwards.
    auto saver = std::make_shared<Listener>();
    NotificationCenter::defaultCenter().addObserver(saver.get(), [] { return true; }, ApplicationWillTerminateNotification, nullptr,
                                                    [](const Notification&) {
                                                        UserDefaults::standardUserDefaults().setObjectForKey(QString("saved"), "State");
                                                    });
    // "ready" is printed only once the event loop turns, and flushed because stdout to a pipe is
    // buffered. So the parent signals only after every handler is in place.
    QTimer::singleShot(0, qApp, [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    QCoreApplication::exec();
});

TEST(Events, ATerminationSignalQuitsThroughTheSavingPath)
{
    // The child keeps its defaults under this folder, at corvale/defaults.json as read at the end.
    QTemporaryDir home;
    QProcess child;
    startChild(child, "signalled", {}, home.path());
    // The wait also ends if the child has already died, so a crash fails at the assertions below
    // instead of waiting out the 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return child.readAllStandardOutput().contains("ready") || child.state() == QProcess::NotRunning; }, 20000));
    child.terminate(); // SIGTERM, as at logout
    ASSERT_TRUE(child.waitForFinished(20000));
    // A normal exit with code 0 shows that the signal became an orderly quit rather than the
    // default termination.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    // Reading "saved" back proves the terminate notification ran in the child before it exited.
    UserDefaults stored(home.path() + "/corvale/defaults.json");
    EXPECT_EQ(stored.stringForKey("State"), QString("saved"));
}
