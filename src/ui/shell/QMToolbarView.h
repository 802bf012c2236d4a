#pragma once

#include <functional>

#include <QPointer>

#include "platform/NotificationCenter.h"
#include "platform/Point.h"
#include "ui/controls/QMControlView.h"

class QMCanvasCodeSplitView;
class QMCanvasView;
class QMDarkPopUpButton;
class QMDocument;
class QMHeaderBarButton;
class QMWarningsButton;

// The code header bar between the canvas and the code: on the left the code-generation
// settings that apply to the target (target, iOS or OS X version, memory management,
// resolution, origin of the selected canvases), packed without gaps; on the right, from the
// right edge, zoom in, zoom pop-up, zoom out, retina, export and warnings, dropped from the left
// end of that group inwards when the bar narrows. The stretch between moves the divider of
// the canvas and code split; a double click there toggles the code part.
class QMToolbarView : public QMControlView {
public:
    // Slack each right-hand control needs beyond its own width.
    static constexpr double kRightSlack = 5;

    explicit QMToolbarView(QWidget *parent = nullptr);
    ~QMToolbarView() override;

    QMDocument *document() const { return m_document; }
    // Builds the target menu, selects the document's settings and follows its changes.
    void setDocument(QMDocument *document);
    void setSplitView(QMCanvasCodeSplitView *splitView, int index = 0);
    void setCanvasView(QMCanvasView *view);
    // Runs the commands of the export and retina buttons ("openExportSheet:", "toggleDisplayMode:").
    void setCommandHandler(std::function<void(const QString &action)> handler) { m_perform = std::move(handler); }

    void refreshButtons();
    // The x of the right-hand group's left edge.
    double positionOfLeftDividerOfButtonsOnTheRight() const { return m_rightGroupLeft; }
    // The stretch that moves the divider (y down).
    QRect handleRect() const;
    bool isDragging() const { return m_isDragging; }

    QMDarkPopUpButton *targetPopUpButton() const { return m_target; }
    QMDarkPopUpButton *iosVersionPopUpButton() const { return m_iosVersion; }
    QMDarkPopUpButton *osxVersionPopUpButton() const { return m_osxVersion; }
    QMDarkPopUpButton *memoryPopUpButton() const { return m_memory; }
    QMDarkPopUpButton *resolutionPopUpButton() const { return m_resolution; }
    QMDarkPopUpButton *originPopUpButton() const { return m_origin; }
    QMWarningsButton *warningsButton() const { return m_warnings; }
    QMHeaderBarButton *exportButton() const { return m_export; }
    QMHeaderBarButton *retinaButton() const { return m_retina; }
    QMHeaderBarButton *zoomInButton() const { return m_zoomIn; }
    QMDarkPopUpButton *zoomPopUpButton() const { return m_zoom; }
    QMHeaderBarButton *zoomOutButton() const { return m_zoomOut; }

    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void synchronizeWithDocument();
    void refreshZoom();

    QMDocument *m_document = nullptr;
    QPointer<QMCanvasView> m_canvasView;
    QMCanvasCodeSplitView *m_splitView = nullptr;
    int m_index = 0;
    std::function<void(const QString &)> m_perform;
    qm::NotificationCenter::ScopedObserver m_changes;
    QMDarkPopUpButton *m_target;
    QMDarkPopUpButton *m_iosVersion;
    QMDarkPopUpButton *m_osxVersion;
    QMDarkPopUpButton *m_memory;
    QMDarkPopUpButton *m_resolution;
    QMDarkPopUpButton *m_origin;
    QMWarningsButton *m_warnings;
    QMHeaderBarButton *m_export;
    QMHeaderBarButton *m_retina;
    QMHeaderBarButton *m_zoomIn;
    QMDarkPopUpButton *m_zoom;
    QMHeaderBarButton *m_zoomOut;
    double m_rightGroupLeft = 0;
    bool m_isDragging = false;
    qm::Point m_startMousePoint;
    double m_startPosition = 0;
};
