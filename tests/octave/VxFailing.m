classdef VxFailing
  % A class whose constructor raises a MATLAB error.
  properties
    value = 1;
  end
  methods
    function obj = VxFailing()
      error('VxFailing: constructor refuses');
    end
  end
end
