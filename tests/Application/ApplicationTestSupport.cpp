// SPDX-License-Identifier: GPL-3.0-or-later
// Every application test starts from the same process-wide state, so the suite passes whether
// each test runs in a process of its own or all run in one: the recommendation history is
// emptied and loads again at the next turn of the event loop, as at a start, and the defaults
// keys the application uses are removed before each test.
#include "Application/HistoryNode.h"
#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

class FreshProcessWideState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        for (const char* key : {"CorrelationLookupNodes", "HistoricalCorrelations", "ServiceURL", "ShowBanner", "FollowedPlayer",
                                "DrawerSplitHeight", "RKVersionChecker", "MainWindowFrame"})
            defaults.setObjectForKey(QVariant(), QString::fromLatin1(key));
        defaults.synchronize(); // or a test that writes the file itself would see them removed later
        const auto history = HistoryNode::instance();
        history->resetHistory();
        history->setSecondary(QString());
        history->removeAllNodes();
        history->scheduleLoad();
    }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessWideState);
    return true;
}();

} // namespace
