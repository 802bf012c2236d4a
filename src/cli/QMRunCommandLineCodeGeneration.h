#pragma once

#include <memory>

#include <QString>
#include <QStringList>

// The code-generation mode without a window: one importable file becomes the drawing code of one
// target and a PNG preview.
//
//   <program> quorbelvisk [-t osx|ios|monotouch|iosswift|osxswift] [-m arc|retainrelease]
//             [-o default|flipped] -s <source> -cd <code file> -pd <preview PNG>
//
// Runs only when the trigger word "quorbelvisk" stands somewhere among the arguments; answers 1
// without a word otherwise. The source is imported into the canvas of a new document, which is
// neither shown nor saved; the code file is a header line, an empty line and the generator's
// main resource. Status 0 when both files were written, 1 otherwise, with one message line in
// the log (which echoes it to standard error); what the import and the libraries below it say
// along the way is held and printed only when the run succeeds. Source, code and preview must
// be three different files; only regular files are read or replaced. Runs on the main thread
// inside the Qt event loop of a QCoreApplication, after the application has installed its
// generators, renderers and importers.
int QMRunCommandLineCodeGeneration();
// The same with the arguments given, the program's path first.
int QMRunCommandLineCodeGeneration(const QStringList &arguments);
// The same, handing the document to `kept` after a successful run instead of freeing it, for a
// caller that ends the process at once (freeing a large drawing is time spent for nothing).
int QMRunCommandLineCodeGeneration(const QStringList &arguments, std::shared_ptr<void> &kept);

// Whether sources of this type are documents of pages (PDF, Illustrator, EPS). Their importers
// are registered only by the programs that link them (QMRegisterPageImporters); the command
// line hands such a source over to one of those.
bool QMIsPageDocumentType(const QString &type);
