classdef VxNested
  % A class whose constructor calls the library again, as a careless MATLAB class does.
  properties
    value = 1;
  end
  methods
    function obj = VxNested()
      vx_reentry_fixture('KRTfix', 'warn');
    end
    function r = extend(obj, n)
      r = VxNested();
      r = r(1, []);
      for i = 1:n
        r(1, i) = VxNested();
      end
    end
  end
end
