// What the agent does with every received message before and after a window:
// the message check, the request copy and the response building.

#include "DialogMessages.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A request whose every text fills its field without a zero byte: the copy
// then cuts each at its limit, the longest path it takes.
MessageData FullRequest()
{
    DialogRequest request;
    std::memset(&request, 'x', sizeof request);
    request.messageId = 0;
    request.iconType = DialogIconTypeCaution;
    request.inputFieldCount = kDialogMaxInputFields;
    request.buttonMask = DialogButtonOK | DialogButtonCancel;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
    return MessageData(bytes, bytes + sizeof request);
}

void BM_IsDialogRequest_Valid(benchmark::State& state)
{
    MessageData message = FullRequest();
    for (auto _ : state)
        benchmark::DoNotOptimize(IsDialogRequest(message));
}
BENCHMARK(BM_IsDialogRequest_Valid);

// What a flood of malformed messages costs: a non-zero message id.
void BM_IsDialogRequest_WrongId(benchmark::State& state)
{
    MessageData message = FullRequest();
    message[0] = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(IsDialogRequest(message));
}
BENCHMARK(BM_IsDialogRequest_WrongId);

void BM_CopyDialogRequest(benchmark::State& state)
{
    MessageData message = FullRequest();
    for (auto _ : state) {
        DialogDesc desc = CopyDialogRequest(message);
        benchmark::DoNotOptimize(desc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof(DialogRequest));
}
BENCHMARK(BM_CopyDialogRequest);

// Three entered texts; range(0) is each text's length (300 is cut at 255).
void BM_BuildDialogResponse(benchmark::State& state)
{
    std::vector<std::string> input(kDialogMaxInputFields,
                                   std::string(static_cast<size_t>(state.range(0)), '7'));
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildDialogResponse(DialogButtonOK, input));
}
BENCHMARK(BM_BuildDialogResponse)->Arg(0)->Arg(6)->Arg(300);

} // namespace
