#pragma once

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

// The title of the window's own title bar, centred over the window, with " — Edited" after it
// while the document has unsaved changes; 70 % opaque while the window is not key.
class QMWindowTitleView : public QMControlView {
public:
    static constexpr double kIconWidth = 19;
    static constexpr double kLeftClearance = 68;

    explicit QMWindowTitleView(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isEdited() const { return m_isEdited; }
    void setEdited(bool edited);
    // Its frame (y up) over a title bar frame (x, y, w, h) for a title (with suffix) of that
    // width and, with a document icon, 19 points more.
    static qm::Rect titleFrame(const qm::Rect &frameView, double titleWidth, bool hasIcon);
    // The title and suffix measured in the title font.
    double titleWidth() const;
    qm::Color titleTextColor() const;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

private:
    QString m_title;
    bool m_isEdited = false;
};
