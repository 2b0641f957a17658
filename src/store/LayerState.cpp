/*
 * Creates the resource cache, Rms and ServerRecords, in that order, on one client instance.
 */
#include "store/LayerState.h"

#include "base/ClientInstance.h"
#include "store/DataStreams.h"
#include "store/Rms.h"
#include "store/ServerRecords.h"

namespace rs {

void makeStoreState(ClientInstance& ci) {
  ci.make<DataInputStream::Statics>();
  ci.make<Rms>();
  ci.make<ServerRecords>();
}

}  // namespace rs
