// SPDX-License-Identifier: GPL-3.0-or-later
// The service's request parser, fed the bytes of one connection whole and again in small
// pieces (the first byte picks their size): both must read the same requests and end in
// the same state, and every request read must be one the parser's rules allow.
#include "Service/HttpRequestParser.h"

#include <cstdint>

namespace {

// One entry per result: the request's method and target, or the error status.
QList<QByteArray> readAll(const QByteArray& bytes, qsizetype piece)
{
    HttpRequestParser parser;
    QList<QByteArray> results;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        parser.append(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)));
        while (true) {
            const HttpRequestParser::Result result = parser.next();
            if (result.kind == HttpRequestParser::Result::Kind::NeedMore)
                break;
            if (result.kind == HttpRequestParser::Result::Kind::Error) {
                if (!QList<int>{400, 413, 431, 501, 505}.contains(result.status))
                    __builtin_trap();
                results.append(QByteArray::number(result.status));
                return results;
            }
            const HttpServerRequest& request = result.request;
            const bool http11 = request.version == "HTTP/1.1";
            if (!HttpRequestParser::isToken(request.method) || !request.target.startsWith('/')
                || (!http11 && request.version != "HTTP/1.0") || (http11 && !request.hostSent)
                || request.path + (request.query.isEmpty() && !request.target.contains('?') ? "" : "?" + request.query) != request.target
                || (request.hostSent && HttpRequestParser::hostNameOf(request.host) != request.hostName))
                __builtin_trap();
            for (const char c : request.target + request.host) {
                if (uchar(c) < 0x20 || uchar(c) == 0x7f)
                    __builtin_trap();
            }
            results.append(request.method + ' ' + request.target);
        }
        // What is held back is at most one head and one body.
        if (parser.bufferedBytes() > HttpRequestParser::maxHeadBytes + HttpRequestParser::maxBodyBytes + piece)
            __builtin_trap();
    }
    results.append("more");
    return results;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = data[0] % 16 + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (readAll(bytes, qMax<qsizetype>(1, bytes.size())) != readAll(bytes, piece))
        __builtin_trap();
    return 0;
}
