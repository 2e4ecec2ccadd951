// A thread-local block the size of a small allocation; the probe places it.
namespace {
thread_local char block[24] = {1};
}  // namespace

extern "C" char* touchBlock() {
    return block;
}
