// The command line for documents of pages (PDF, Illustrator, EPS): `quillmark` hands such a
// source over to this program, the only command-line program that links their importers.
#include "app/QMApplicationMain.h"
#include "import/pdf/QMPDFImporter.h"

int main(int argc, char **argv)
{
    return QMApplicationMain(argc, argv, QMRegisterPageImporters);
}
