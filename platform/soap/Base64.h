#pragma once
// Base64 as SOAP carries byte arrays (xs:base64Binary): the standard alphabet
// with '=' padding. The encoder writes into a caller-owned buffer so an
// upload's text is produced once, in place; the decoder skips XML white
// space and refuses anything else that is not base64.
#include <QByteArray>
#include <QStringView>
#include <cstddef>

namespace Soap {

// The length of the encoded text of n bytes.
qsizetype Base64EncodedSize(qsizetype n);
// Encodes n bytes of in into out, which must hold Base64EncodedSize(n) bytes.
void Base64EncodeTo(const char* in, qsizetype n, char* out);
QByteArray Base64Encode(const QByteArray& bytes);

// Decodes text; false (and out empty) when it is not valid base64.
bool Base64Decode(QStringView text, QByteArray& out);
bool Base64Decode(const char* text, qsizetype n, QByteArray& out);

}  // namespace Soap
