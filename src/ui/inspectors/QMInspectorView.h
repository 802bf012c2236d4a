#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "ui/inspectors/QMInspectorClickForwarder.h"

class QMInspectorViewController;

// The root view of an inspector section. It paints its share of its box (the box's bottom
// lies `offset` below its own), and a click on its left half clicks its toggle button. Its
// active state says whether it takes part in the layout; changing it rebuilds the panel.
class QMInspectorView : public QWidget {

public:
    explicit QMInspectorView(QWidget *parent = nullptr);

    bool isActive() const { return m_isActive; }
    void setIsActive(bool active);
    // Hiding a section's view (its box closed) makes it inactive, showing it active.
    void setSectionHidden(bool hidden);
    // A section whose controls have nothing to edit in what is inspected (a gradient's layout
    // for a plain colour fill) is inactive too, whatever its box.
    bool applies() const { return m_applies; }
    void setApplies(bool applies);

    bool drawSeparator() const { return m_drawSeparator; }
    void setDrawSeparator(bool on) { m_drawSeparator = on; }
    bool isLastInBox() const { return m_isLastInBox; }
    void setIsLastInBox(bool on) { m_isLastInBox = on; }
    bool isCollapsibleHeader() const { return m_isCollapsibleHeader; }
    void setIsCollapsibleHeader(bool on) { m_isCollapsibleHeader = on; }
    double offset() const { return m_offset; }
    void setOffset(double offset);
    double boxHeight() const { return m_boxHeight; }
    void setBoxHeight(double height);
    double desiredHeight() const { return m_desiredHeight; }
    void setDesiredHeight(double height) { m_desiredHeight = height; }

    QMInspectorViewController *inspectorController() const;
    void setInspectorController(QMInspectorViewController *panel);
    QAbstractButton *clickDelegate() const { return m_clickDelegate; }
    void setClickDelegate(QAbstractButton *button) { m_clickDelegate = button; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showOrHide();

    bool m_isActive = false;
    bool m_sectionHidden = false;
    bool m_applies = true;
    bool m_drawSeparator = false;
    bool m_isLastInBox = false;
    bool m_isCollapsibleHeader = false;
    double m_offset = 0;
    double m_boxHeight = 0;
    double m_desiredHeight = 0;
    QPointer<QWidget> m_inspectorController; // the panel
    QPointer<QAbstractButton> m_clickDelegate;
    QMInspectorClickForwarder m_forwarder;
};
