// An artwork cursor on a real X server: a window of a child on Xvfb carries the platform cursor
// made from the 45° resize picture, the pointer is moved over it with xdotool, and the server's
// current cursor (read through XFixes) must be the picture's pixels with the hot spot (7, 7)
// points, at pixel ratios 1 and 2.
#include <cstdio>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "artwork/QMIcons.h"
#include "common/XSessionTestSupport.h"
#include "ui/controls/QMCursorConversion.h"
#include "platform/qt/QtImage.h"

namespace {

const char kCursorProbeTitle[] = "QMCursorProbe";

// The server's cursor as XFixes hands it out (XFixesCursorImage; X headers stay out of the
// test program, whose files share translation units).
struct ServerCursorImage {
    short x, y;
    unsigned short width, height;
    unsigned short xhot, yhot;
    unsigned long cursorSerial;
    unsigned long *pixels;
    unsigned long atom;
    const char *name;
};

// libX11 and libXfixes opened at run time, so the test program links no X library.
class ServerCursorReader {
public:
    ServerCursorReader()
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_fixes = dlopen("libXfixes.so.3", RTLD_NOW);
        if (!m_x11 || !m_fixes)
            return;
        m_open = reinterpret_cast<OpenDisplay>(dlsym(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<CloseDisplay>(dlsym(m_x11, "XCloseDisplay"));
        m_free = reinterpret_cast<Free>(dlsym(m_x11, "XFree"));
        m_query = reinterpret_cast<QueryExtension>(dlsym(m_fixes, "XFixesQueryExtension"));
        m_get = reinterpret_cast<GetCursorImage>(dlsym(m_fixes, "XFixesGetCursorImage"));
    }
    ~ServerCursorReader()
    {
        if (m_fixes)
            dlclose(m_fixes);
        if (m_x11)
            dlclose(m_x11);
    }
    bool isUsable() const { return m_open && m_close && m_free && m_query && m_get; }

    struct Cursor {
        QImage image; // premultiplied ARGB, as the server keeps it
        QPoint hotSpot;
    };
    Cursor current(const QString &display) const
    {
        Cursor cursor;
        void *connection = m_open(display.toLocal8Bit().constData());
        if (!connection)
            return cursor;
        int events = 0, errors = 0;
        if (m_query(connection, &events, &errors)) {
            if (ServerCursorImage *image = m_get(connection)) {
                cursor.image = QImage(image->width, image->height, QImage::Format_ARGB32_Premultiplied);
                for (int y = 0; y < image->height; ++y)
                    for (int x = 0; x < image->width; ++x)
                        cursor.image.setPixel(x, y, uint(image->pixels[y * image->width + x]));
                cursor.hotSpot = QPoint(image->xhot, image->yhot);
                m_free(image);
            }
        }
        m_close(connection);
        return cursor;
    }

private:
    using OpenDisplay = void *(*)(const char *);
    using CloseDisplay = int (*)(void *);
    using Free = int (*)(void *);
    using QueryExtension = int (*)(void *, int *, int *);
    using GetCursorImage = ServerCursorImage *(*)(void *);
    void *m_x11 = nullptr;
    void *m_fixes = nullptr;
    OpenDisplay m_open = nullptr;
    CloseDisplay m_close = nullptr;
    Free m_free = nullptr;
    QueryExtension m_query = nullptr;
    GetCursorImage m_get = nullptr;
};

// The largest difference of any channel between two images of one size; 256 for sizes apart.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST(CursorXSessionTest, TheServerShowsTheResizeCursorAtRatiosOneAndTwo)
{
    const ServerCursorReader reader;
    ASSERT_TRUE(reader.isUsable()) << "libX11 or libXfixes could not be opened";
    for (int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        qmtest::XSession session({400, 300});
        ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
        QProcess *child = session.start(QCoreApplication::applicationFilePath(),
                                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                                         QStringLiteral("--gtest_filter=CursorXSessionChild.DISABLED_ShowsTheResizeCursor")},
                                        extra);
        const quint64 window = session.waitForWindow(QString::fromLatin1(kCursorProbeTitle));
        ASSERT_NE(window, 0u) << child->readAllStandardError().constData();
        ASSERT_TRUE(session.mouseMove(session.windowGeometry(window).center()));

        const QImage expected = qm::toQImage(QMIcons::cursorResizeWithAngle(45, ratio).image);
        ServerCursorReader::Cursor shown;
        const QDeadlineTimer deadline(10000);
        do {
            qmtest::XSession::settle(100);
            shown = reader.current(session.display());
        } while (shown.image.size() != expected.size() && !deadline.hasExpired());
        ASSERT_EQ(shown.image.size(), expected.size());
        EXPECT_EQ(shown.hotSpot, QPoint(7, 7) * ratio);
        EXPECT_LE(largestChannelDifference(shown.image, expected), 1);

        // The widget's own account of its cursor: the pixmap at the ratio, and the hot spot in its
        // pixels, as the X11 platform takes it.
        QByteArray report = child->readAllStandardOutput();
        const QDeadlineTimer reportDeadline(10000);
        while (!report.contains('\n' + QByteArray("cursor ")) && !reportDeadline.hasExpired()) {
            child->waitForReadyRead(200);
            report += child->readAllStandardOutput();
        }
        EXPECT_TRUE(report.contains(
            QStringLiteral("hot=%1,%1 pixels=%2x%2 ratio=%3").arg(7 * ratio).arg(16 * ratio).arg(ratio).toLatin1()))
            << report.constData();
    }
}

// Run by the test above in a child on the X display: a window whose cursor is the resize
// picture at the window's pixel ratio, which reports that cursor and waits to be ended.
TEST(CursorXSessionChild, DISABLED_ShowsTheResizeCursor)
{
    QWidget widget;
    widget.setWindowTitle(QString::fromLatin1(kCursorProbeTitle));
    widget.resize(200, 150);
    const double ratio = widget.devicePixelRatioF();
    widget.setCursor(cursorFromArtwork(QMIcons::cursorResizeWithAngle(45, ratio), ratio));
    widget.show();
    const QCursor cursor = widget.cursor();
    std::printf("cursor hot=%d,%d pixels=%dx%d ratio=%g\n", cursor.hotSpot().x(), cursor.hotSpot().y(),
                cursor.pixmap().width(), cursor.pixmap().height(), cursor.pixmap().devicePixelRatio());
    std::fflush(stdout);
    QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace
