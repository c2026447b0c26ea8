#include "show/PictureLoader.h"

#include <utility>

#include "system/ThreadPriority.h"

TPictureLoader::~TPictureLoader() {
  Cancel();
  Join();
}

void TPictureLoader::Join() {
  if (FWorker.joinable()) FWorker.join();
}

void TPictureLoader::Cancel() {
  if (!FTicket) return;
  FTicket->Cancelled = true;
  FTicket.reset();
}

void TPictureLoader::Start(TPictureLoad load, TDone done,
                           std::function<void(const std::string&)> onDecode) {
  Cancel();
  Join();  // a worker that has posted its result ends at once
  auto ticket = std::make_shared<TTicket>(std::move(load), std::move(done));
  // Started through the loop so that a headless loop's clock waits for the
  // decode: a headless show stays repeatable.
  FWorker = FLoop.StartWorker([this, ticket, onDecode = std::move(onDecode)] {
    // Below the frames: a picture decoding for one monitor's show would
    // otherwise take a core from another monitor's transition.
    SetCurrentThreadPriority(-1);
    const TDecoderThread decoderThread;
    if (onDecode) onDecode(ticket->Load.FileName());
    const auto start = std::chrono::steady_clock::now();
    ticket->Load.Run(&ticket->Cancelled);
    ticket->DecodeTime = std::chrono::steady_clock::now() - start;
    if (ticket->Cancelled) return;
    // The loader is alive here (it joins this worker before it goes), but
    // maybe not when the call runs: the call sees the ticket cancelled then.
    FLoop.Post([this, ticket] {
      if (!ticket->Cancelled) Deliver(ticket);
    });
  });
  FTicket = std::move(ticket);
}

void TPictureLoader::Deliver(const std::shared_ptr<TTicket>& ticket) {
  FTicket.reset();
  ticket->Done(ticket->Load, ticket->DecodeTime);
}
