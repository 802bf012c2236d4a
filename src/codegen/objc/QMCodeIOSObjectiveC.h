/*
 * Declares the iOS variant of the Objective-C generator, which adds a target number, a class name,
 * its own suffix set and iOS names for the version kept in the base class.
 */
#pragma once

#include "codegen/objc/QMCodeObjectiveC.h"

// Drawing code for iOS (target 2): UIKit with Core Graphics.
class QMCodeIOSObjectiveC : public QMCodeObjectiveC {
public:
    // install registers both makers under this number and codeForCanvas writes it into its
    // request, so the registries and the requests agree on it.
    static constexpr int kTarget = 2;
    static QString generatorClassName() { return QStringLiteral("QMCodeIOSObjectiveC"); }

    explicit QMCodeIOSObjectiveC(const Request &request);
    static std::shared_ptr<QMCodeIOSObjectiveC> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                              const GraphicSet &selection,
                                                              const std::shared_ptr<QMLibrary> &library,
                                                              int memoryManagement, int iosVersion,
                                                              const QString &stylebookIdentifier);
    QString className() const override { return generatorClassName(); }
    int iosVersion() const { return version(); }
    void setIosVersion(int value) { setVersion(value); }

    // Registers the maker, the generator class and its per-element classes (idempotent).
    static void install();
    static StringSet allIdentifierSuffixes();
};
