#pragma once

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QString>

#include "document/QMToolbarButton.h"
#include "platform/NotificationCenter.h"

// A tool or command button of the main toolbar: draws the artwork icon named by its tool name
// and, unless tagged 11, is on exactly while the canvas view's tool equals its tag.
class QMMainToolbarButton : public QAbstractButton, public QMToolbarButton {

public:
    static constexpr int kIndependentTag = 11;
    static constexpr const char *kToolDidChangeNotification = "QMCanvasViewToolDidChangeNotification";

    QMMainToolbarButton(const QString &toolName, int tag, QWidget *parent = nullptr);
    ~QMMainToolbarButton() override;

    const QString &toolName() const { return m_toolName; }
    // The canvas tool whose choice turns the button on: its tag, or for a button tagged 11 the
    // tool given here (the symbol button stands for the symbol tool); -1 for none.
    int shownTool() const { return tag == kIndependentTag ? m_shownTool : tag; }
    void setShownTool(int tool) { m_shownTool = tool; }
    // Follows the tool notifications of this sender only (the window the canvas view is in).
    void observeToolChangesOf(const void *sender);
    // Shows the document's menu under the button; runs the chosen item through the handler.
    using MenuHandler = std::function<void(const qm::MenuItem::Ptr &chosen)>;
    void setMenuHandler(MenuHandler handler) { m_menuHandler = std::move(handler); }
    void popUpMenu(const qm::MenuItem::Ptr &menu, qm::Point location) override;
    // The opacity drawn with: 0.4 when disabled, times 0.6 in a window that is not active.
    double drawingOpacity() const;

    QSize sizeHint() const override { return {32, 32}; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncSender();

    QString m_toolName;
    int m_shownTool = -1;
    std::unique_ptr<qm::NotificationCenter::ScopedObserver> m_toolObserver;
    MenuHandler m_menuHandler;
};
