// "Обновление" in the window follows the update core.
#include "UpdateFixture.h"
#include "support/TestWindow.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace update_test;

TEST(UpdateMenu, EnabledByANewerVersionAndItsClickAsks) {
    UpdateFixture f;
    f.server.serve(kVersionPath, "Velkor\r\n10\r\n12345678\r\nnotes\r\n");
    f.app = std::make_unique<Application>(f.context());
    QObject::connect(&f.app->updater(), &Updater::requestEnded, [&f] { ++f.requestsEnded; });
    TMain w(*f.app);
    w.FormCreate();
    EXPECT_TRUE(ctl<QAction>(w, "MenuUpdate")->isVisible());
    EXPECT_FALSE(ctl<QAction>(w, "MenuUpdate")->isEnabled());
    ASSERT_TRUE(f.waitForRequests(1));
    EXPECT_TRUE(ctl<QAction>(w, "MenuUpdate")->isEnabled());

    f.dialogs.yesNoAnswers.push_back(false);
    ctl<QAction>(w, "MenuUpdate")->trigger();
    EXPECT_EQ(f.dialogs.questions, QStringList{QStringLiteral("Загрузка обновления :|notes\n")});
    f.app->FormClose();
}

TEST(UpdateMenu, HiddenInAnInstalledProgram) {
    UpdateFixture f;
    f.route = UpdateRoute::PackageManager;
    f.app = std::make_unique<Application>(f.context());
    TMain w(*f.app);
    w.FormCreate();
    EXPECT_FALSE(ctl<QAction>(w, "MenuUpdate")->isVisible());
    f.app->FormClose();
}

// A copy installed for all users cannot replace itself: the item is there, off,
// and says what brings a new version.
TEST(UpdateMenu, AnAllUsersCopyPointsToTheInstaller) {
    UpdateFixture f;
    f.server.serve(kVersionPath, "Velkor\r\n10\r\n12345678\r\nnotes\r\n");
    f.route = UpdateRoute::Installer;
    f.app = std::make_unique<Application>(f.context());
    TMain w(*f.app);
    w.FormCreate();
    auto* item = ctl<QAction>(w, "MenuUpdate");
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("Обновление: установите новую версию установщиком"));
    // Nothing is fetched for a copy that cannot take it.
    EXPECT_FALSE(f.app->updater().requestRunning());
    f.app->FormClose();
}
