#pragma once

#include <QSplitter>
#include <QString>

class QMDocument;

// The middle area: the canvas part above, the code part below. Only the code part collapses,
// only the canvas part takes a change of height, and the divider is kept per document file.
class QMCanvasCodeSplitView : public QSplitter {

public:
    static constexpr int kMinimumPartHeight = 77;
    static constexpr const char *kCollapseStatusDidChangeNotification = "QMCanvasCodeSplitViewCollapseStatusDidChange";
    static constexpr const char *kDefaultAutosaveName = "QMCanvasCodeSplitView";

    explicit QMCanvasCodeSplitView(QWidget *parent = nullptr);
    ~QMCanvasCodeSplitView() override;

    // The two parts, in order; call once.
    void setParts(QWidget *canvasPart, QWidget *codePart);
    bool isCodePartCollapsed() const { return m_isCodePartCollapsed; }
    QMDocument *document() const { return m_document; }
    void setDocument(QMDocument *document) { m_document = document; }

    // Collapsed: the code part reopens 77 points tall; otherwise it collapses.
    void toggleCodePart();
    // Where the divider is (the canvas part's height).
    int dividerPosition() const;
    void setDividerPosition(int position);

    // The divider's settings key: one per document file, escaped for QSettings, where "/"
    // opens groups.
    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString &name);
    // "<path>/codeSplitView" for a document with a file, on the next pass of the event loop.
    void adoptDocumentFileName();
    static QString settingsKeyForAutosaveName(const QString &name);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void didResizeSubviews();
    void saveDivider() const;
    bool restoreDivider();

    QMDocument *m_document = nullptr;
    bool m_isCodePartCollapsed = false;
    QString m_autosaveName = QString::fromLatin1(kDefaultAutosaveName);
};
