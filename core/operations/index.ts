// The editing operations: pure functions from the document and selection to an `Edit`.
export * from "./edit";
export * from "./structure";
export * from "./patches";
export * from "./navigate";
export * from "./relationships";
export * from "./mapStyle";
export * from "./picture";
export * from "./editing";
export * from "./theme";
