// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/CorrelationLookupNode.h"
#include "Platform/LoggingCategories.h"

#include "Application/Correlation.h"
#include "Application/HistoryNode.h"
#include "Application/ServiceAddress.h"
#include "Application/TaggedAnswerReader.h"
#include "RKKit/RKExtensions/NSStringExtensions.h"

#include <QDebug>

// Fetches the similar-artist answer for this entry's name over one URL connection, whose address
// is urlPrefix, then the escaped name, then urlPostfix. lookupCorrelations resets the text buffer,
// the UTF-8 decoder and the byte counter before it starts the transfer. connectionDidReceiveData
// decodes each piece into the buffer until the size cap is reached. connectionDidFinishLoading
// flushes the decoder, parses the text, adds the rows and feeds the history. A callback from any
// connection but the current one, or one that arrives after the buffer was dropped, is ignored, so
// m_xml holding a value is what marks a lookup as live.
QString CorrelationLookupNode::urlPrefix()
{
    return serviceURL() + QStringLiteral("/similar") + QStringLiteral("?artist=");
}

QString CorrelationLookupNode::urlPostfix()
{
    return QStringLiteral("&format=") + QStringLiteral("tagged");
}

void CorrelationLookupNode::nodeWasSelected()
{
    lookupCorrelations(primaryString());
    showArtistInBrowser(primaryString());
}

void CorrelationLookupNode::lookupCorrelations(const QString& name)
{
    // m_connection stays set after a finished load, and only releaseCorrelations resets it, so an
    // entry asks the service at most once until it is released.
    if (m_connection || name.isEmpty())
        return;
    const QUrl url = URLWithString(urlPrefix() + StringExtensions::stringByEscapingURLComponent(name) + urlPostfix());
    m_xml = QString();
    m_decoder = QStringDecoder(QStringDecoder::Utf8);
    m_receivedBytes = 0;
    // The delegate shares ownership with the node's own shared pointer but points at its
    // URLConnectionDelegate base.
    std::shared_ptr<URLConnectionDelegate> delegate(self<CorrelationLookupNode>(), static_cast<URLConnectionDelegate*>(this));
    m_connection = URLConnection::initWithRequestDelegate(requestWithURL(url), delegate);
}

void CorrelationLookupNode::releaseCorrelations()
{
    if (m_connection)
        m_connection->cancel();
    m_connection.reset();
    m_xml.reset();
    removeAllNodes();
}

void CorrelationLookupNode::connectionDidReceiveData(URLConnection& connection, const QByteArray& data)
{
    if (&connection != m_connection.get() || !m_xml)
        return; // a transfer this entry has dropped
    m_receivedBytes += data.size();
    // Resetting m_xml makes every later piece and the finish callback return early, so a partial
    // answer is never parsed.
    if (m_receivedBytes > maximumAnswerBytes) {
        qCWarning(lcNetwork) << "the answer for" << primaryString() << "exceeds" << maximumAnswerBytes << "bytes; ignored";
        connection.cancel();
        m_xml.reset();
        return;
    }
    m_xml->append(m_decoder.decode(data));
}

void CorrelationLookupNode::connectionDidFinishLoading(URLConnection& connection)
{
    if (&connection != m_connection.get() || !m_xml)
        return;
    m_xml->append(m_decoder.decode(QByteArray())); // an unfinished character at the end becomes U+FFFD
    m_isLoaded = true;
    const std::vector<Correlation> correlations = parseCorrelations();
    setCorrelations(correlations);
    HistoryNode::instance()->addCorrelations(correlations);
    if (correlations.empty())
        addNode(Node::node<NothingFoundNode>());
    updateBrowserTables();
    m_xml.reset();
}

std::vector<Correlation> CorrelationLookupNode::parseCorrelations() const
{
    return m_xml ? parseCorrelations(*m_xml) : std::vector<Correlation>{};
}

std::vector<Correlation> CorrelationLookupNode::parseCorrelations(QStringView xml)
{
    return TaggedAnswerReader::parseCorrelations(xml);
}
