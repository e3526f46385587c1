// One QApplication for every widget test, on the offscreen platform.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include "client/ui/ClientUiConstants.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    zorva::InitClientResources();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
