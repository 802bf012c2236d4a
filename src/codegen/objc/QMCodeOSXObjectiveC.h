#pragma once

#include "codegen/objc/QMCodeObjectiveC.h"

// Drawing code for OS X (target 1): AppKit with a few Core Graphics calls.
class QMCodeOSXObjectiveC : public QMCodeObjectiveC {
public:
    static constexpr int kTarget = 1;
    static QString generatorClassName() { return QStringLiteral("QMCodeOSXObjectiveC"); }

    explicit QMCodeOSXObjectiveC(const Request &request);
    static std::shared_ptr<QMCodeOSXObjectiveC> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                              const GraphicSet &selection,
                                                              const std::shared_ptr<QMLibrary> &library,
                                                              int memoryManagement, int osxVersion,
                                                              const QString &stylebookIdentifier);
    QString className() const override { return generatorClassName(); }
    int osxVersion() const { return version(); }
    void setOsxVersion(int value) { setVersion(value); }

    // Registers the maker, the generator class and its per-element classes (idempotent).
    static void install();
    static StringSet allIdentifierSuffixes();
};
