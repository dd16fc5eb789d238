// Test main: one QApplication for the whole test binary, offscreen unless a
// display platform was chosen.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VESTREL_DEFAULT_BIN_DIR
    if (qEnvironmentVariableIsEmpty("VESTREL_BIN_DIR")) qputenv("VESTREL_BIN_DIR", VESTREL_DEFAULT_BIN_DIR);
#endif
#ifdef VESTREL_DEFAULT_SOURCE_DIR
    if (qEnvironmentVariableIsEmpty("VESTREL_SOURCE_DIR")) qputenv("VESTREL_SOURCE_DIR", VESTREL_DEFAULT_SOURCE_DIR);
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
