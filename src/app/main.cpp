/*
 * Starts the application without an installer for page importers.
 */
#include "app/QMApplicationMain.h"

int main(int argc, char **argv)
{
    return QMApplicationMain(argc, argv);
}
