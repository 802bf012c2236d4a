#pragma once

#include <memory>
#include <string>

#include <QByteArray>

// Small PDFs for the tests, made with qpdf's writer from objects in PDF syntax. Object numbers
// come from reserve/add; objects may refer to any reserved number ("7 0 R"), so cycles are
// easy. Pages hang directly under the root Pages node, which can carry inherited entries.
class PDFTestWriter {
public:
    PDFTestWriter();
    ~PDFTestWriter();
    PDFTestWriter(const PDFTestWriter &) = delete;
    PDFTestWriter &operator=(const PDFTestWriter &) = delete;

    int reserve();
    void set(int number, const std::string &syntax);
    int add(const std::string &syntax);
    // One entry of a dictionary object, or of a stream's dictionary.
    void setKey(int number, const std::string &key, const std::string &syntax);
    // A stream whose data is stored as given (the dictionary names its filters).
    void setStream(int number, const std::string &dictionary, const QByteArray &data);
    int addStream(const std::string &dictionary, const QByteArray &data);
    void setPagesEntry(const std::string &key, const std::string &syntax);
    void setCatalogEntry(const std::string &key, const std::string &syntax);
    // A page from its dictionary (Type and Parent are added); its object number.
    int addPage(const std::string &dictionary);
    void setInfo(const std::string &dictionary);
    void setVersion(const std::string &version);
    QByteArray write(bool objectStreams = false) const;

    static QByteArray deflate(const QByteArray &data);
    // That many zero bytes, deflated a slice at a time (never held whole).
    static QByteArray deflatedZeros(qint64 size);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
