// Compiled as C++17 without the precompiled header or unity batch (CMakeLists.txt).
#define POINTERHOLDER_TRANSITION 4
#include "import/pdf/PDFTestWriter.h"

#include <vector>

#include <zlib.h>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

// Defined here so that the header needs no qpdf includes.
struct PDFTestWriter::Impl {
    QPDF pdf;
    std::vector<QPDFObjectHandle> pages;
    // Takes effect in write(), which may raise it for object streams.
    std::string version = "1.7";
};

PDFTestWriter::PDFTestWriter() : m(std::make_unique<Impl>())
{
    // Creates the catalog and an empty Pages node, which addPage and setPagesEntry rely on.
    m->pdf.emptyPDF();
}

// Defaulted here, not in the header, because unique_ptr needs the complete Impl to delete it.
PDFTestWriter::~PDFTestWriter() = default;

int PDFTestWriter::reserve()
{
    // A null object holds the number until set or setStream fills it, so other objects can refer
    // to it before it has contents.
    return m->pdf.makeIndirectObject(QPDFObjectHandle::newNull()).getObjectID();
}

void PDFTestWriter::set(int number, const std::string &syntax)
{
    // Parsing with the document at hand lets references such as "7 0 R" resolve to its objects.
    // The generation is 0, as in all lookups by number here.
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
    // Handles share the underlying object, so replacing the key below changes the document itself
    // and nothing has to be stored back.
    QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
    dictionary.replaceKey(key, QPDFObjectHandle::parse(&m->pdf, syntax));
}

void PDFTestWriter::setStream(int number, const std::string &dictionary, const QByteArray &data)
{
    QPDFObjectHandle stream = m->pdf.newStream();
    QPDFObjectHandle dict = QPDFObjectHandle::parse(&m->pdf, dictionary);
    // The bytes are taken as already encoded; the filter merely labels them. A missing key reads
    // as null, which means no filter. The explicit size keeps zero bytes inside the data.
    stream.replaceStreamData(std::string(data.constData(), size_t(data.size())), dict.getKey("/Filter"),
                             dict.getKey("/DecodeParms"));
    for (const std::string &key : dict.getKeys()) {
        // The call above has already set these three; a Length given by the caller is ignored in
        // favour of the real size.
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

void PDFTestWriter::setCatalogEntry(const std::string &key, const std::string &syntax)
{
    m->pdf.getRoot().replaceKey(key, QPDFObjectHandle::parse(&m->pdf, syntax));
}

void PDFTestWriter::setPagesEntry(const std::string &key, const std::string &syntax)
{
    m->pdf.getRoot().getKey("/Pages").replaceKey(key, QPDFObjectHandle::parse(&m->pdf, syntax));
}

int PDFTestWriter::addPage(const std::string &dictionary)
{
    QPDFObjectHandle pages = m->pdf.getRoot().getKey("/Pages");
    // Made indirect because Kids must hold references to pages, not the dictionaries themselves.
    QPDFObjectHandle page = m->pdf.makeIndirectObject(QPDFObjectHandle::parse(&m->pdf, dictionary));
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/Parent", pages);
    // The tree is built by hand: qpdf's page helpers would push inherited entries down.
    pages.getKey("/Kids").appendItem(page);
    // The number of kids equals the number of pages only because the tree is flat; nested Pages
    // nodes would need a sum over their leaves.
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
    // A fixed file ID keeps the output from differing between runs.
    writer.setStaticID(true);
    // Streams go out as stored: a bomb stays a bomb.
    writer.setDecodeLevel(qpdf_dl_none);
    // Without this, qpdf would deflate streams that have no filter, and tests of plain streams
    // would no longer see one.
    writer.setCompressStreams(false);
    // Object streams need PDF 1.5: a version of 1.4 is written as 1.5 when they are asked for,
    // while the default 1.7 stays as it is.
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
    // Pushes out the remaining compressed bytes and finishes the buffer behind it, which must
    // happen before the buffer is fetched.
    flate.finish();
    std::shared_ptr<Buffer> buffer = out.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

QByteArray PDFTestWriter::deflatedZeros(qint64 size)
{
    // After a full flush the compressor starts afresh, so every further slice of zeros
    // compresses to the same bytes: two slices are compressed, the rest repeated.
    const qint64 slice = qint64(1) << 20;
    std::vector<unsigned char> zeros(size_t(slice), 0);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // Compresses the next length zeros and returns the output of this call. The state in z carries
    // on from call to call, so the pieces join into one zlib stream.
    auto compress = [&z, &zeros](qint64 length, int flush) {
        QByteArray out;
        std::vector<unsigned char> buffer(1 << 16);
        z.next_in = zeros.data();
        z.avail_in = uInt(length);
        // A full output buffer may mean that more is pending, so the loop goes on until zlib
        // leaves room in it and has used up the input.
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            ::deflate(&z, flush);
            out.append(reinterpret_cast<const char *>(buffer.data()), qsizetype(buffer.size() - z.avail_out));
        } while (z.avail_out == 0 || z.avail_in > 0);
        return out;
    };
    QByteArray result;
    qint64 left = size;
    QByteArray repeated;
    // The strict comparison leaves the last 1 to 1048576 bytes for the final piece. For 3 MiB + 5
    // bytes it runs three times and leaves 5; for 4 GiB it runs 4095 times and leaves a whole
    // slice.
    for (int i = 0; left > slice; ++i, left -= slice) {
        // The first output also carries the zlib header, so the second is the one that can be
        // repeated.
        if (i < 2)
            result += repeated = compress(slice, Z_FULL_FLUSH);
        else
            result += repeated;
    }
    result += compress(left, Z_NO_FLUSH);
    result += compress(0, Z_FINISH);
    // The checksum of what was repeated without passing through zlib: Adler-32 of zeros.
    const quint32 base = 65521;
    // Adler-32 keeps two sums modulo 65521. Zeros leave the low one at its start value 1, and the
    // high one grows by 1 per byte, so it is the size modulo 65521: 3145733 gives 725, stored as
    // the bytes 02 D5 00 01.
    quint32 sum = quint32(size % base);
    // Removes the checksum zlib wrote, which covers just the bytes that passed through it.
    result.chop(4);
    const char adler[4] = {char(sum >> 8), char(sum), 0, 1};
    // The length is given because the checksum contains a zero byte, where a plain string append
    // would stop.
    result.append(adler, 4);
    deflateEnd(&z);
    return result;
}
