// Writes the .eml that tests/scripts/eml_check.py reads back with Python's
// email package: eml_sample EML FIRST-ATTACHMENT SECOND-ATTACHMENT.
#include <filesystem>

#include "bench/disk_files.h"
#include "routes/eml_message.h"

int main(int, char** argv) {
  // Goes through std::filesystem::path so each command-line argument reaches the attachment list
  // as UTF-16.
  const auto path = [&](int at) { return std::filesystem::path(argv[at]).u16string(); };
  // The fields mix hard cases: a quoted display name holding the separator semicolon, a recipient
  // with no address, a subject of 2001 UTF-16 units (1 + 1997 + 1 + 2) ending in a surrogate pair,
  // and a body with a lone CR and a lone LF.
  const routes::EmlMessage message = {
      .to = routes::SplitRecipients(u"J\u00FCrgen M\u00FCller <jm@example.com>; \"Smith; John\" <js@example.com>; "
                                    u"Purchasing Team"),
      .cc = routes::SplitRecipients(u"Ann <ann@example.com>"),
      .bcc = routes::SplitRecipients(u"audit@example.com"),
      .subject = u"\u00C4" + std::u16string(1997, u'x') + u"\u20AC\U0001F4CE",
      .body = u"Gr\u00FC\u00DFe \u20AC \U0001F4CE\rlone\nLF\r" + std::u16string(2000, u'y') + u"\r",
      .attachments = {{path(2), u"order.pdf"},
                      {path(3),
                       u"Auftragsbest\u00E4tigung f\u00FCr M\u00FCller & S\u00F6hne \u20AC 1.234,56 "
                       u"\U0001F69A.pdf"}}};
  reader_tools::DiskFiles files;
  reader_tools::DiskOutputFile out(argv[1]);
  routes::WriteEml(message, files, out);
}
