// Compiled as C++17 without the precompiled header or unity batch (CMakeLists.txt).
#define POINTERHOLDER_TRANSITION 4
#include "import/pdf/PDFTestWriter.h"

#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

struct PDFTestWriter::Impl {
    QPDF pdf;
    std::vector<QPDFObjectHandle> pages;
    std::string version = "1.7";
};

PDFTestWriter::PDFTestWriter() : m(std::make_unique<Impl>())
{
    m->pdf.emptyPDF();
}

PDFTestWriter::~PDFTestWriter() = default;

int PDFTestWriter::reserve()
{
    return m->pdf.makeIndirectObject(QPDFObjectHandle::newNull()).getObjectID();
}

void PDFTestWriter::set(int number, const std::string &syntax)
{
    m->pdf.replaceObject(QPDFObjGen(number, 0), QPDFObjectHandle::parse(&m->pdf, syntax));
}

int PDFTestWriter::add(const std::string &syntax)
{
    int number = reserve();
    set(number, syntax);
    return number;
}

void PDFTestWriter::setKey(int number, const std::string &key, const std::string &syntax)
{
    QPDFObjectHandle object = m->pdf.getObjectByID(number, 0);
    QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
    dictionary.replaceKey(key, QPDFObjectHandle::parse(&m->pdf, syntax));
}

void PDFTestWriter::setStream(int number, const std::string &dictionary, const QByteArray &data)
{
    QPDFObjectHandle stream = m->pdf.newStream();
    QPDFObjectHandle dict = QPDFObjectHandle::parse(&m->pdf, dictionary);
    stream.replaceStreamData(std::string(data.constData(), size_t(data.size())), dict.getKey("/Filter"),
                             dict.getKey("/DecodeParms"));
    for (const std::string &key : dict.getKeys()) {
        if (key != "/Filter" && key != "/DecodeParms" && key != "/Length")
            stream.getDict().replaceKey(key, dict.getKey(key));
    }
    // Streams are born indirect: the reserved number takes this one's place.
    m->pdf.swapObjects(QPDFObjGen(number, 0), stream.getObjGen());
}

int PDFTestWriter::addStream(const std::string &dictionary, const QByteArray &data)
{
    int number = reserve();
    setStream(number, dictionary, data);
    return number;
}

void PDFTestWriter::setPagesEntry(const std::string &key, const std::string &syntax)
{
    m->pdf.getRoot().getKey("/Pages").replaceKey(key, QPDFObjectHandle::parse(&m->pdf, syntax));
}

int PDFTestWriter::addPage(const std::string &dictionary)
{
    QPDFObjectHandle pages = m->pdf.getRoot().getKey("/Pages");
    QPDFObjectHandle page = m->pdf.makeIndirectObject(QPDFObjectHandle::parse(&m->pdf, dictionary));
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/Parent", pages);
    // The tree is built by hand: qpdf's page helpers would push inherited entries down.
    pages.getKey("/Kids").appendItem(page);
    pages.replaceKey("/Count", QPDFObjectHandle::newInteger(pages.getKey("/Kids").getArrayNItems()));
    return page.getObjectID();
}

void PDFTestWriter::setInfo(const std::string &dictionary)
{
    m->pdf.getTrailer().replaceKey("/Info",
                                   m->pdf.makeIndirectObject(QPDFObjectHandle::parse(&m->pdf, dictionary)));
}

void PDFTestWriter::setVersion(const std::string &version)
{
    m->version = version;
}

QByteArray PDFTestWriter::write(bool objectStreams) const
{
    QPDFWriter writer(m->pdf);
    writer.setOutputMemory();
    writer.setStaticID(true);
    // Streams go out as stored: a bomb stays a bomb.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.forcePDFVersion(objectStreams && m->version < "1.5" ? "1.5" : m->version);
    if (objectStreams)
        writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

QByteArray PDFTestWriter::deflate(const QByteArray &data)
{
    Pl_Buffer out("deflated");
    Pl_Flate flate("deflate", &out, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
    flate.finish();
    std::shared_ptr<Buffer> buffer = out.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

QByteArray PDFTestWriter::deflatedZeros(qint64 size)
{
    Pl_Buffer out("deflated");
    // The fastest level: zeros compress about as well at any level.
    Pl_Flate::setCompressionLevel(1);
    Pl_Flate flate("deflate", &out, Pl_Flate::a_deflate);
    std::vector<unsigned char> zeros(size_t(1) << 20, 0);
    for (qint64 left = size; left > 0;) {
        size_t n = size_t(std::min<qint64>(left, qint64(zeros.size())));
        flate.write(zeros.data(), n);
        left -= qint64(n);
    }
    flate.finish();
    Pl_Flate::setCompressionLevel(-1); // zlib's default again
    std::shared_ptr<Buffer> buffer = out.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}
