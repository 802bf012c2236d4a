#pragma once

#include <QSplitter>

// The window's three panes: the library sidebar (collapsible, 116 to 400 points), the working
// area (the only pane that takes a change of width) and the inspector, pinned at
// inspectorPartWidth().
class QMLibrarySplitView : public QSplitter {

public:
    static constexpr int kLibraryMinimumWidth = 116;
    static constexpr int kLibraryMaximumWidth = 400;
    static constexpr int kLibraryReopenedWidth = 220;
    static constexpr int kInspectorWidth = 260;
    static constexpr const char *kCollapseStatusDidChangeNotification = "QMLibrarySplitViewCollapseStatusDidChange";

    explicit QMLibrarySplitView(QWidget *parent = nullptr);

    // Library, working area, inspector; call once.
    void setPanes(QWidget *library, QWidget *workingArea, QWidget *inspector);
    bool isLibraryPartUnavailable() const { return count() < 3; }
    bool isLibraryPartCollapsed() const { return m_isLibraryPartCollapsed; }
    // 260, plus a scroll bar's extent when scroll bars take room beside the content.
    int inspectorPartWidth() const;
    void toggleLibraryPart();
    // The library pane's width (divider 0).
    int libraryWidth() const { return sizes().value(0); }

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void didResizeSubviews();
    void scrollerSettingsDidChange();

    bool m_isLibraryPartCollapsed = false;
};

// The library sidebar's sections, one above the other, none lower than 22 points.
class QMLibrarySidebarSplitView : public QSplitter {

public:
    static constexpr int kMinimumSectionHeight = 22;

    explicit QMLibrarySidebarSplitView(QWidget *parent = nullptr);
    void addSection(QWidget *section);
};
