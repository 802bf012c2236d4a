#pragma once

#include <memory>
#include <vector>

#include <QPointer>

#include "graphics/QMSymbolProviderID.h"
#include "ui/controls/QMPopUpButton.h"

class QMBinding;
class QMCanvas;
class QMDocument;
class QMObjectController;

// Chooses the canvas a symbol places: "No Symbol", then the valid canvases (one submenu per
// desk when several desks have some). A choice that is no longer valid stays listed last,
// with the no-symbol image, and the title shows in the error colour.
class QMSymbolPopUpButton : public QMPopUpButton {

public:
    explicit QMSymbolPopUpButton(QWidget *parent = nullptr);
    ~QMSymbolPopUpButton() override;

    // Binds to "items.selection.symbolProviderID" (boxed, QMValueBox) and
    // "items.selection.validSymbolProviders" (a list of canvases) of the target.
    // The bindings live as long as their owner (the button when none is given).
    void bind(QMObjectController *target, QMDocument *document, QObject *owner = nullptr);
    void setDocument(QMDocument *document) { m_document = document; }

    void setValidSymbolProviders(std::vector<std::shared_ptr<QMCanvas>> providers);
    const std::vector<std::shared_ptr<QMCanvas>> &validSymbolProviders() const { return m_providers; }
    void setSymbolProviderID(const QMSymbolProviderID::Ptr &identifier);
    const QMSymbolProviderID::Ptr &symbolProviderID() const { return m_identifier; }
    bool selectItemWithSymbolProviderID(const QMSymbolProviderID::Ptr &identifier);
    bool isInvalidChoice() const;
    void updateMenu();

    void menuDidChangeSelection(QAction *item) override;
    qm::Color textColor() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Bindings another owner keeps call back into this control: they go with it.
    std::vector<QPointer<QMBinding>> m_bindings;
    QMObjectController *m_target = nullptr;
    QMDocument *m_document = nullptr;
    std::vector<std::shared_ptr<QMCanvas>> m_providers;
    QMSymbolProviderID::Ptr m_identifier;
};
