classdef VxDataset1d < KRTdataset_1d
  % A user's own kind of one-dimensional dataset: everything of the library's, nothing more.
end
