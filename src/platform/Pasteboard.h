#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qm {

// A pasteboard: an ordered list of declared types, each with its bytes. Declaring types
// starts new contents; data given for a type that was not declared is refused, as the
// platform's pasteboard does. The general pasteboard is the system pasteboard the interface
// installs (platform/qt's clipboard), else one in-memory pasteboard of the process (the
// command line, tests, tools).
class Pasteboard {
public:
    virtual ~Pasteboard();

    // The platform's plain-string type; the clipboard bridge maps it to "text/plain".
    static QString stringType() { return QStringLiteral("public.utf8-plain-text"); }

    // The pasteboard the edit commands use unless a document is given another.
    static Pasteboard &generalPasteboard();
    // Replaces the process's general pasteboard (null restores the default); for tests and
    // for an application that wants its own.
    static void setGeneralPasteboard(std::shared_ptr<Pasteboard> pasteboard);
    // The system pasteboard, which the interface installs when it starts (null removes it);
    // the general pasteboard unless one was set above.
    static void setSystemPasteboard(std::shared_ptr<Pasteboard> pasteboard);

    // Clears the contents and declares the types, in order; answers the change count.
    virtual int declareTypes(const QStringList &types) = 0;
    virtual bool setData(const QByteArray &data, const QString &type) = 0;
    bool setString(const QString &string, const QString &type) { return setData(string.toUtf8(), type); }

    // The declared types in order (only those that received data for the clipboard).
    virtual QStringList types() const = 0;
    // A null array when the type is absent.
    virtual QByteArray dataForType(const QString &type) const = 0;
    QString stringForType(const QString &type) const;
    // The first of the given types the pasteboard holds, in the given order; empty if none.
    QString availableTypeFromArray(const QStringList &types) const;
    virtual int changeCount() const = 0;
};

// The pasteboard in memory.
class MemoryPasteboard : public Pasteboard {
public:
    int declareTypes(const QStringList &types) override;
    bool setData(const QByteArray &data, const QString &type) override;
    QStringList types() const override;
    QByteArray dataForType(const QString &type) const override;
    int changeCount() const override { return m_changeCount; }

private:
    QStringList m_declared;
    std::vector<std::pair<QString, QByteArray>> m_contents;
    int m_changeCount = 0;
};

} // namespace qm
