#pragma once

#include <memory>

#include <QString>

#include "platform/Archivable.h"

// Names the canvas a symbol places, so the reference survives archiving and renaming. An
// immutable value: copies share the object. Equal when the keys are equal; the name is for
// display only.
class QMSymbolProviderID : public qm::Archivable {
public:
    using Ptr = std::shared_ptr<QMSymbolProviderID>;

    static Ptr symbolProviderIDWithIdentifier(const QString &identifier, const QString &name,
                                              const QString &package);
    static void registerArchiveClasses();

    const QString &identifier() const { return m_identifier; }
    const QString &name() const { return m_name; }
    const QString &package() const { return m_package; }

    // "package.identifier" with a package, ".identifier" without one.
    QString key() const;
    bool isEqual(const QMSymbolProviderID &other) const { return key() == other.key(); }
    std::size_t hash() const;

    QString archiveClassName() const override { return QStringLiteral("QMSymbolProviderID"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    // For the archive factory; the fields are set once, by the factory or the decoder.
    QMSymbolProviderID() = default;

private:
    QString m_identifier;
    QString m_name;
    QString m_package;
};

// Null-aware equality of provider IDs: no provider equals no provider.
bool isEqualSymbolProviderID(const QMSymbolProviderID *a, const QMSymbolProviderID *b);
