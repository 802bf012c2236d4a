#pragma once

// The X server's current cursor, read through XFixes, for tests on an Xvfb display. libX11 and
// libXfixes are opened at run time, so test programs link no X library and X headers stay out
// of their shared translation units.

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>

#include <QImage>
#include <QPoint>
#include <QString>

namespace qmtest {

// The server's cursor as XFixes hands it out (XFixesCursorImage).
struct ServerCursorImage {
    short x, y;
    unsigned short width, height;
    unsigned short xhot, yhot;
    unsigned long cursorSerial;
    unsigned long *pixels;
    unsigned long atom;
    const char *name;
};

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
inline int largestChannelDifference(const QImage &a, const QImage &b)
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

} // namespace qmtest
