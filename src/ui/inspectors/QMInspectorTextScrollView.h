#pragma once

#include <QWidget>

// The frame around a section's text view: its content inset by 1 point, and a 1-point line in
// the border colour around the bounds drawn over the inherited drawing.
class QMInspectorTextScrollView : public QWidget {

public:
    explicit QMInspectorTextScrollView(QWidget *parent = nullptr);

    // The view it frames, resized with it.
    void setDocumentView(QWidget *view);
    QWidget *documentView() const { return m_documentView; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_documentView = nullptr;
};
