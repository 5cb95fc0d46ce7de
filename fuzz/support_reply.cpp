// A reply of the support server: parsed, judged and read as the problem report and the usage
// ping read it.

#include <exception>

#include "fuzz/fuzz_support.hpp"
#include "service/support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  common::Json reply;
  try {
    reply = twk_service::parse_json(fuzz::text(data, size));
  } catch (const std::runtime_error&) {
    return 0;
  }
  (void)twk_service::reply_ok(reply);
  (void)common::truth(reply);
  for (const char* key : {"ok", "message", "ticket", "url"})
    (void)twk_service::reply_text(reply, key);
  // What was accepted can be written back and reads the same.
  const std::string again = reply.dump();
  if (twk_service::parse_json(again) != reply) fuzz::fail("a reply that does not read back");
  return 0;
}
