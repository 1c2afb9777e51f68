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
    f.selfUpdate = false;
    f.app = std::make_unique<Application>(f.context());
    TMain w(*f.app);
    w.FormCreate();
    EXPECT_FALSE(ctl<QAction>(w, "MenuUpdate")->isVisible());
    f.app->FormClose();
}
