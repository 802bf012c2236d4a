#include <QCoreApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Honour LC_ALL so the locale runs of the suite really change the C library's locale.
    std::setlocale(LC_ALL, "");
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
